// GLM doing the library's operations inline. Compiled twice: plain, and with
// GLM_FORCE_INTRINSICS (with aligned default types, without which GLM keeps
// its scalar code for mat4).
//
// GLM is column-major; the library's row-major bytes read as a GLM matrix are
// the transpose, so the library's a x b is GLM's B * A and v x m is M * v:
// the same arithmetic on the same bytes.
#if defined(KBENCH_GLM_SIMD)
#  define GLM_FORCE_INTRINSICS
#  define GLM_FORCE_DEFAULT_ALIGNED_GENTYPES
#  define KBENCH_GLM_REGISTER RegisterGlmSimd
#else
#  define KBENCH_GLM_REGISTER RegisterGlm
#endif
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <cstring>

#include "Pools.h"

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

template <class T>
void RegisterAll(const char* who) {
    const std::string s = Suffix<T>();
    using P = Pool<T>;
    Peer<T>("AddMatrices" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], In<T>(p.mat[i]) + In<T>(p.mat[j]));
    });
    Peer<T>("SubtractMatrices" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], In<T>(p.mat[i]) - In<T>(p.mat[j]));
    });
    Peer<T>("MultiplyMatrices" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], In<T>(p.mat[j]) * In<T>(p.mat[i]));
    });
    Peer<T>("TransformVector" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        const auto& v = p.vec[j];
        const GVec4<T> r = In<T>(p.mat[i]) * GVec4<T>(v.x, v.y, v.z, v.w);
        p.outVec[i] = {r.x, r.y, r.z, r.w};
    });
    Peer<T>("MatrixFromQuaternion" + s, who, [](P& p, size_t i, size_t, size_t, size_t) {
        const auto& q = p.quat[i];
        Out<T>(p.outMat[i], glm::mat4_cast(glm::qua<T, glm::defaultp>(q.w, q.x, q.y, q.z)));
    });
    Peer<T>("MultiplyByScalar" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], In<T>(p.mat[i]) * p.scalar[j]);
    });
    Peer<T>("ComputeDeterminant" + s, who, [](P& p, size_t i, size_t, size_t, size_t) {
        p.outScalar[i] = glm::determinant(In<T>(p.mat[i]));
    });
    Peer<T>("TransposeMatrix" + s, who, [](P& p, size_t i, size_t, size_t, size_t) {
        Out<T>(p.outMat[i], glm::transpose(In<T>(p.mat[i])));
    });
    Peer<T>("InvertMatrix" + s, who, [](P& p, size_t i, size_t, size_t, size_t) {
        Out<T>(p.outMat[i], glm::inverse(In<T>(p.mat[i])));
    });
    Peer<T>("MakeIdentity" + s, who, [](P& p, size_t i, size_t, size_t, size_t) {
        Out<T>(p.outMat[i], GMat<T>(T{1}));
    });
    // GLM's own call: the quaternion of the 3x3 block as it stands.
    Peer<T>("ExtractRotation" + s, who, [](P& p, size_t i, size_t, size_t, size_t) {
        const glm::qua<T, glm::defaultp> q = glm::quat_cast(glm::mat<3, 3, T, glm::defaultp>(In<T>(p.mat[i])));
        p.outQuat[i] = {q.x, q.y, q.z, q.w};
    });
    // The library's work without its determinant test: axis lengths,
    // normalised axes, quaternion of the rotation.
    Peer<T>("ExtractRotation" + s, SameWork(who).c_str(), [](P& p, size_t i, size_t, size_t, size_t) {
        glm::mat<3, 3, T, glm::defaultp> r(In<T>(p.mat[i]));
        r[0] = glm::normalize(r[0]);
        r[1] = glm::normalize(r[1]);
        r[2] = glm::normalize(r[2]);
        const glm::qua<T, glm::defaultp> q = glm::quat_cast(r);
        p.outQuat[i] = {q.x, q.y, q.z, q.w};
    });
    Peer<T>("ExtractTranslation" + s, who, [](P& p, size_t i, size_t, size_t, size_t) {
        const GMat<T> m = In<T>(p.mat[i]);
        p.outVec[i] = {m[0][3], m[1][3], m[2][3], T{0}};
    });
    Peer<T>("RotateX" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], glm::rotate(In<T>(p.mat[i]), p.scalar[j], GVec3<T>(1, 0, 0)));
    });
    Peer<T>("RotateY" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], glm::rotate(In<T>(p.mat[i]), p.scalar[j], GVec3<T>(0, 1, 0)));
    });
    Peer<T>("RotateZ" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], glm::rotate(In<T>(p.mat[i]), p.scalar[j], GVec3<T>(0, 0, 1)));
    });
    Peer<T>("MakeYawPitchRoll" + s, who, [](P& p, size_t i, size_t j, size_t k, size_t) {
        Out<T>(p.outMat[i], glm::yawPitchRoll(p.scalar[i], p.scalar[j], p.scalar[k]));
    });
    // The library's work for the same result: the three axis rotations, then
    // RotationZ x (RotationX x RotationY), which on the same bytes is GLM's
    // (Y * X) * Z.
    Peer<T>("MakeYawPitchRoll" + s, SameWork(who).c_str(), [](P& p, size_t i, size_t j, size_t k, size_t) {
        const GMat<T> yaw = glm::eulerAngleY(p.scalar[i]);
        const GMat<T> pitch = glm::eulerAngleX(p.scalar[j]);
        const GMat<T> roll = glm::eulerAngleZ(p.scalar[k]);
        Out<T>(p.outMat[i], (yaw * pitch) * roll);
    });
    Peer<T>("MakeAxisAngleRotation" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], glm::rotate(GMat<T>(T{1}), p.scalar[j], In3<T>(p.vec[i])));
    });
    Peer<T>("ApplyTranslation" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], glm::translate(In<T>(p.mat[i]), In3<T>(p.vec[j])));
    });
    Peer<T>("ApplyScale" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], glm::scale(In<T>(p.mat[i]), In3<T>(p.vec[j])));
    });
    Peer<T>("LerpMatrices" + s, who, [](P& p, size_t i, size_t j, size_t k, size_t) {
        const GMat<T> a = In<T>(p.mat[i]);
        Out<T>(p.outMat[i], a + (In<T>(p.mat[j]) - a) * p.scalar[k]);
    });
    Peer<T>("MakePerspectiveLH" + s, who, [](P& p, size_t i, size_t j, size_t k, size_t l) {
        Out<T>(p.outMat[i], glm::perspectiveLH_ZO(p.scalar[i], p.scalar[j], p.scalar[k], p.scalar[l]));
    });
    Peer<T>("MakeLookAtLH" + s, who, [](P& p, size_t i, size_t j, size_t k, size_t) {
        Out<T>(p.outMat[i], glm::lookAtLH(In3<T>(p.vec[i]), In3<T>(p.vec[j]), In3<T>(p.vec[k])));
    });
}

}  // namespace

void KBENCH_GLM_REGISTER(const char* who) {
    RegisterAll<float>(who);
    RegisterAll<double>(who);
}

}  // namespace kbench
