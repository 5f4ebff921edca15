// Eigen doing the library's operations inline, on row-major 4x4 matrices
// (the library's layout) and row vectors. Eigen has no perspective or look-at
// builder, so those two have no Eigen figure.
#include <Eigen/Dense>
#include <Eigen/Geometry>

#include "Pools.h"

namespace kbench {
namespace {

template <class T>
using M4 = Eigen::Matrix<T, 4, 4, Eigen::RowMajor>;
template <class T>
using M3 = Eigen::Matrix<T, 3, 3, Eigen::RowMajor>;
template <class T>
using Row4 = Eigen::Matrix<T, 1, 4>;
template <class T>
using V3 = Eigen::Matrix<T, 3, 1>;

template <class T, class M>
M4<T> In(const M& m) {
    return Eigen::Map<const M4<T>>(m.e);
}
template <class T, class M, class X>
void Out(M& m, const X& x) {
    Eigen::Map<M4<T>>(m.e) = x;
}
template <class T>
M4<T> Embed(const M3<T>& r) {
    M4<T> m = M4<T>::Identity();
    m.template topLeftCorner<3, 3>() = r;
    return m;
}
template <class T, class V>
V3<T> In3(const V& v) {
    return V3<T>(v.x, v.y, v.z);
}

template <class T>
void RegisterAll(const char* who) {
    const std::string s = Suffix<T>();
    using P = Pool<T>;
    using AngleAxis = Eigen::AngleAxis<T>;
    Peer<T>("AddMatrices" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], In<T>(p.mat[i]) + In<T>(p.mat[j]));
    });
    Peer<T>("SubtractMatrices" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], In<T>(p.mat[i]) - In<T>(p.mat[j]));
    });
    Peer<T>("MultiplyMatrices" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], (In<T>(p.mat[i]) * In<T>(p.mat[j])).eval());
    });
    Peer<T>("TransformVector" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        const Row4<T> v = Eigen::Map<const Row4<T>>(&p.vec[j].x);
        Eigen::Map<Row4<T>>(&p.outVec[i].x) = v * In<T>(p.mat[i]);
    });
    Peer<T>("MatrixFromQuaternion" + s, who, [](P& p, size_t i, size_t, size_t, size_t) {
        const auto& q = p.quat[i];
        Out<T>(p.outMat[i], Embed<T>(Eigen::Quaternion<T>(q.w, q.x, q.y, q.z).toRotationMatrix()));
    });
    Peer<T>("MultiplyByScalar" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        Out<T>(p.outMat[i], In<T>(p.mat[i]) * p.scalar[j]);
    });
    Peer<T>("ComputeDeterminant" + s, who, [](P& p, size_t i, size_t, size_t, size_t) {
        p.outScalar[i] = In<T>(p.mat[i]).determinant();
    });
    Peer<T>("TransposeMatrix" + s, who, [](P& p, size_t i, size_t, size_t, size_t) {
        Out<T>(p.outMat[i], In<T>(p.mat[i]).transpose());
    });
    Peer<T>("InvertMatrix" + s, who, [](P& p, size_t i, size_t, size_t, size_t) {
        Out<T>(p.outMat[i], In<T>(p.mat[i]).inverse());
    });
    Peer<T>("MakeIdentity" + s, who, [](P& p, size_t i, size_t, size_t, size_t) {
        Out<T>(p.outMat[i], M4<T>::Identity());
    });
    // Eigen's own call: the quaternion of the 3x3 block as it stands.
    Peer<T>("ExtractRotation" + s, who, [](P& p, size_t i, size_t, size_t, size_t) {
        const Eigen::Quaternion<T> q(M3<T>(In<T>(p.mat[i]).template topLeftCorner<3, 3>()));
        p.outQuat[i] = {q.x(), q.y(), q.z(), q.w()};
    });
    // The library's work without its determinant test: axis lengths,
    // normalised axes, quaternion of the rotation.
    Peer<T>("ExtractRotation" + s, SameWork(who).c_str(), [](P& p, size_t i, size_t, size_t, size_t) {
        M3<T> r = In<T>(p.mat[i]).template topLeftCorner<3, 3>();
        r.colwise().normalize();
        const Eigen::Quaternion<T> q(r);
        p.outQuat[i] = {q.x(), q.y(), q.z(), q.w()};
    });
    Peer<T>("ExtractTranslation" + s, who, [](P& p, size_t i, size_t, size_t, size_t) {
        const M4<T> m = In<T>(p.mat[i]);
        p.outVec[i] = {m(0, 3), m(1, 3), m(2, 3), T{0}};
    });
    Peer<T>("RotateX" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        const M3<T> r = AngleAxis(p.scalar[j], V3<T>::UnitX()).toRotationMatrix();
        Out<T>(p.outMat[i], (In<T>(p.mat[i]) * Embed<T>(r)).eval());
    });
    Peer<T>("RotateY" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        const M3<T> r = AngleAxis(p.scalar[j], V3<T>::UnitY()).toRotationMatrix();
        Out<T>(p.outMat[i], (In<T>(p.mat[i]) * Embed<T>(r)).eval());
    });
    Peer<T>("RotateZ" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        const M3<T> r = AngleAxis(p.scalar[j], V3<T>::UnitZ()).toRotationMatrix();
        Out<T>(p.outMat[i], (In<T>(p.mat[i]) * Embed<T>(r)).eval());
    });
    Peer<T>("MakeYawPitchRoll" + s, who, [](P& p, size_t i, size_t j, size_t k, size_t) {
        const M3<T> r = (AngleAxis(p.scalar[k], V3<T>::UnitZ()) * AngleAxis(p.scalar[j], V3<T>::UnitX()) *
                         AngleAxis(p.scalar[i], V3<T>::UnitY()))
                            .toRotationMatrix();
        Out<T>(p.outMat[i], Embed<T>(r));
    });
    // The library's work for the same result: the three axis rotations as
    // 4x4 matrices, then RotationZ x (RotationX x RotationY). Eigen's factors
    // are the transposes of the library's (column vectors); the work is the same.
    Peer<T>("MakeYawPitchRoll" + s, SameWork(who).c_str(), [](P& p, size_t i, size_t j, size_t k, size_t) {
        const M4<T> yaw = Embed<T>(AngleAxis(p.scalar[i], V3<T>::UnitY()).toRotationMatrix());
        const M4<T> pitch = Embed<T>(AngleAxis(p.scalar[j], V3<T>::UnitX()).toRotationMatrix());
        const M4<T> roll = Embed<T>(AngleAxis(p.scalar[k], V3<T>::UnitZ()).toRotationMatrix());
        Out<T>(p.outMat[i], (roll * (pitch * yaw).eval()).eval());
    });
    Peer<T>("MakeAxisAngleRotation" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        const M3<T> r = AngleAxis(p.scalar[j], In3<T>(p.vec[i]).normalized()).toRotationMatrix();
        Out<T>(p.outMat[i], Embed<T>(r));
    });
    Peer<T>("ApplyTranslation" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        M4<T> t = M4<T>::Identity();
        t.template topRightCorner<3, 1>() = In3<T>(p.vec[j]);
        Out<T>(p.outMat[i], (In<T>(p.mat[i]) * t).eval());
    });
    Peer<T>("ApplyScale" + s, who, [](P& p, size_t i, size_t j, size_t, size_t) {
        const auto& v = p.vec[j];
        Out<T>(p.outMat[i], In<T>(p.mat[i]) * Eigen::Matrix<T, 4, 1>(v.x, v.y, v.z, T{1}).asDiagonal());
    });
    Peer<T>("LerpMatrices" + s, who, [](P& p, size_t i, size_t j, size_t k, size_t) {
        const M4<T> a = In<T>(p.mat[i]);
        Out<T>(p.outMat[i], a + (In<T>(p.mat[j]) - a) * p.scalar[k]);
    });
}

}  // namespace

void RegisterEigen(const char* who) {
    RegisterAll<float>(who);
    RegisterAll<double>(who);
}

}  // namespace kbench
