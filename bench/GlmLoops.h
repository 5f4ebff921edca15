// GLM doing the library's operations inline: one loop body per operation,
// shared by the Linux benchmark (PeersGlm.cpp) and the Windows timing host
// (TimingHostGlm.cpp). Each includer is compiled twice: plain, and with
// KBENCH_GLM_SIMD defined, which turns on GLM_FORCE_INTRINSICS (with aligned
// default types, without which GLM keeps its scalar code for mat4). The two
// compilations give GLM's types different layouts, so everything here stays
// local to its translation unit (an unnamed namespace): nothing of one
// compilation may be linked in place of the other's.
//
// GLM is column-major; the library's row-major bytes read as a GLM matrix are
// the transpose, so the library's a x b is GLM's B * A and v x m is M * v:
// the same arithmetic on the same bytes.
#pragma once

#if defined(KBENCH_GLM_SIMD)
#  define GLM_FORCE_INTRINSICS
#  define GLM_FORCE_DEFAULT_ALIGNED_GENTYPES
#endif
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <cstddef>
#include <cstring>
#include <string>

#include "Inputs.h"

namespace kbench {
namespace {

template <class T>
using GMat = glm::mat<4, 4, T, glm::defaultp>;
template <class T>
using GVec3 = glm::vec<3, T, glm::defaultp>;
template <class T>
using GVec4 = glm::vec<4, T, glm::defaultp>;

template <class T, class M>
GMat<T> In(const M& m) {
    GMat<T> g;
    std::memcpy(glm::value_ptr(g), m.e, sizeof m.e);
    return g;
}
template <class T, class M>
void Out(M& m, const GMat<T>& g) {
    std::memcpy(m.e, glm::value_ptr(g), sizeof m.e);
}
template <class T, class V>
GVec3<T> In3(const V& v) {
    return GVec3<T>(v.x, v.y, v.z);
}

// Where a peer's usual call does less work than the library's formula, a
// second loop does the library's own steps: reported beside the closed form,
// not in the race for the fastest peer.
enum GlmLoopKind { kClosedForm, kSameWork };

// Calls add(op, kind, body) for every GLM loop of precision T, in the
// interface's order of operations; body(pool, i, j, k, l) reads operands i,
// j, k, l of the Pool<T> and stores its result at index i of its output.
template <class T, class Add>
void ForEachGlmLoop(Add&& add) {
    const std::string s = KPrecision<T>::kSuffix;
    using P = Pool<T>;
    add("AddMatrices" + s, kClosedForm, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], In<T>(p.mat[i]) + In<T>(p.mat[j]));
    });
    add("SubtractMatrices" + s, kClosedForm, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], In<T>(p.mat[i]) - In<T>(p.mat[j]));
    });
    add("MultiplyMatrices" + s, kClosedForm, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], In<T>(p.mat[j]) * In<T>(p.mat[i]));
    });
    add("TransformVector" + s, kClosedForm, [](P& p, size_t i, size_t j, size_t, size_t) {
        const auto& v = p.vec[j];
        const GVec4<T> r = In<T>(p.mat[i]) * GVec4<T>(v.x, v.y, v.z, v.w);
        p.outVec[i] = {r.x, r.y, r.z, r.w};
    });
    add("MatrixFromQuaternion" + s, kClosedForm, [](P& p, size_t i, size_t, size_t, size_t) {
        const auto& q = p.quat[i];
        Out<T>(p.outMat[i], glm::mat4_cast(glm::qua<T, glm::defaultp>(q.w, q.x, q.y, q.z)));
    });
    add("MultiplyByScalar" + s, kClosedForm, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], In<T>(p.mat[i]) * p.scalar[j]);
    });
    add("ComputeDeterminant" + s, kClosedForm, [](P& p, size_t i, size_t, size_t, size_t) {
        p.outScalar[i] = glm::determinant(In<T>(p.mat[i]));
    });
    add("TransposeMatrix" + s, kClosedForm, [](P& p, size_t i, size_t, size_t, size_t) {
        Out<T>(p.outMat[i], glm::transpose(In<T>(p.mat[i])));
    });
    add("InvertMatrix" + s, kClosedForm, [](P& p, size_t i, size_t, size_t, size_t) {
        Out<T>(p.outMat[i], glm::inverse(In<T>(p.mat[i])));
    });
    add("MakeIdentity" + s, kClosedForm, [](P& p, size_t i, size_t, size_t, size_t) {
        Out<T>(p.outMat[i], GMat<T>(T{1}));
    });
    // GLM's own call: the quaternion of the 3x3 block as it stands.
    add("ExtractRotation" + s, kClosedForm, [](P& p, size_t i, size_t, size_t, size_t) {
        const glm::qua<T, glm::defaultp> q = glm::quat_cast(glm::mat<3, 3, T, glm::defaultp>(In<T>(p.mat[i])));
        p.outQuat[i] = {q.x, q.y, q.z, q.w};
    });
    // The library's work without its determinant test: axis lengths,
    // normalised axes, quaternion of the rotation.
    add("ExtractRotation" + s, kSameWork, [](P& p, size_t i, size_t, size_t, size_t) {
        glm::mat<3, 3, T, glm::defaultp> r(In<T>(p.mat[i]));
        r[0] = glm::normalize(r[0]);
        r[1] = glm::normalize(r[1]);
        r[2] = glm::normalize(r[2]);
        const glm::qua<T, glm::defaultp> q = glm::quat_cast(r);
        p.outQuat[i] = {q.x, q.y, q.z, q.w};
    });
    add("ExtractTranslation" + s, kClosedForm, [](P& p, size_t i, size_t, size_t, size_t) {
        const GMat<T> m = In<T>(p.mat[i]);
        p.outVec[i] = {m[0][3], m[1][3], m[2][3], T{0}};
    });
    add("RotateX" + s, kClosedForm, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], glm::rotate(In<T>(p.mat[i]), p.scalar[j], GVec3<T>(1, 0, 0)));
    });
    add("RotateY" + s, kClosedForm, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], glm::rotate(In<T>(p.mat[i]), p.scalar[j], GVec3<T>(0, 1, 0)));
    });
    add("RotateZ" + s, kClosedForm, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], glm::rotate(In<T>(p.mat[i]), p.scalar[j], GVec3<T>(0, 0, 1)));
    });
    add("MakeYawPitchRoll" + s, kClosedForm, [](P& p, size_t i, size_t j, size_t k, size_t) {
        Out<T>(p.outMat[i], glm::yawPitchRoll(p.scalar[i], p.scalar[j], p.scalar[k]));
    });
    // The library's work for the same result: the three axis rotations, then
    // RotationZ x (RotationX x RotationY), which on the same bytes is GLM's
    // (Y * X) * Z.
    add("MakeYawPitchRoll" + s, kSameWork, [](P& p, size_t i, size_t j, size_t k, size_t) {
        const GMat<T> yaw = glm::eulerAngleY(p.scalar[i]);
        const GMat<T> pitch = glm::eulerAngleX(p.scalar[j]);
        const GMat<T> roll = glm::eulerAngleZ(p.scalar[k]);
        Out<T>(p.outMat[i], (yaw * pitch) * roll);
    });
    add("MakeAxisAngleRotation" + s, kClosedForm, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], glm::rotate(GMat<T>(T{1}), p.scalar[j], In3<T>(p.vec[i])));
    });
    add("ApplyTranslation" + s, kClosedForm, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], glm::translate(In<T>(p.mat[i]), In3<T>(p.vec[j])));
    });
    add("ApplyScale" + s, kClosedForm, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], glm::scale(In<T>(p.mat[i]), In3<T>(p.vec[j])));
    });
    add("LerpMatrices" + s, kClosedForm, [](P& p, size_t i, size_t j, size_t k, size_t) {
        const GMat<T> a = In<T>(p.mat[i]);
        Out<T>(p.outMat[i], a + (In<T>(p.mat[j]) - a) * p.scalar[k]);
    });
    add("MakePerspectiveLH" + s, kClosedForm, [](P& p, size_t i, size_t j, size_t k, size_t l) {
        Out<T>(p.outMat[i], glm::perspectiveLH_ZO(p.scalar[i], p.scalar[j], p.scalar[k], p.scalar[l]));
    });
    add("MakeLookAtLH" + s, kClosedForm, [](P& p, size_t i, size_t j, size_t k, size_t) {
        Out<T>(p.outMat[i], glm::lookAtLH(In3<T>(p.vec[i]), In3<T>(p.vec[j]), In3<T>(p.vec[k])));
    });
}

}  // namespace
}  // namespace kbench
