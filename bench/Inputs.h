// Inputs and outputs shared by every contender, and how contenders are
// named: what both timing programs use (the Linux benchmark and the Windows
// timing host), without Google Benchmark, which the Windows build has not.
//
// Each timing walks a working set of n inputs (1,024: cache-resident, or
// 1,048,576: streaming), one operation per step, and stores every result in
// an output array of the same size, so that nothing can be left out.
// Operands beyond the first come from the same pools a quarter of the set
// further on.
#pragma once

#include <cmath>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "KMatrixPrecision.h"

namespace kbench {

using namespace KX::MATH;

constexpr size_t kSmall = 1024;
constexpr size_t kLarge = 1048576;
// The stream rows' k-th operand starts k * kOperandSpread elements into its
// pool, which holds that many elements more for each of up to four operands.
constexpr size_t kOperandSpread = 4;
constexpr size_t PoolSize(size_t n) { return n + 3 * kOperandSpread; }

template <class T>
struct Pool {
    using Mat = typename KPrecision<T>::Mat;
    using Vec = typename KPrecision<T>::Vec;
    using Quat = typename KPrecision<T>::Quat;
    std::vector<Mat> mat, outMat;
    std::vector<Vec> vec, outVec;
    std::vector<Quat> quat, outQuat;
    std::vector<T> scalar, outScalar;  // scalars lie in [0.25, 2.25]

    const Mat& In(size_t i, Mat*) const { return mat[i]; }
    const Vec& In(size_t i, Vec*) const { return vec[i]; }
    const Quat& In(size_t i, Quat*) const { return quat[i]; }
    const T& In(size_t i, T*) const { return scalar[i]; }
    Mat* Out(Mat*) { return outMat.data(); }
    Vec* Out(Vec*) { return outVec.data(); }
    Quat* Out(Quat*) { return outQuat.data(); }
    T* Out(T*) { return outScalar.data(); }
};

struct Pools {
    Pool<float> f;
    Pool<double> d;
    Pool<float>& Of(float) { return f; }
    Pool<double>& Of(double) { return d; }
};

// Defined by each timing program's main file.
Pools& SharedPools();

// Ordinary, well-scaled numbers: a transform-like matrix (a dominant
// diagonal, so it is invertible), unit quaternions, scalars in [0.25, 2.25].
template <class T>
void Fill(Pool<T>& p, size_t n, std::mt19937_64& rng) {
    std::uniform_real_distribution<T> u(T{-1}, T{1});
    p.mat.resize(n);
    p.vec.resize(n);
    p.quat.resize(n);
    p.scalar.resize(n);
    for (size_t i = 0; i < n; ++i) {
        for (int k = 0; k < 16; ++k) p.mat[i].e[k] = u(rng) + (k % 5 == 0 ? T{3} : T{0});
        p.vec[i] = {u(rng), u(rng), u(rng), u(rng)};
        T x = u(rng), y = u(rng), z = u(rng), w = u(rng);
        const T len = std::sqrt(x * x + y * y + z * z + w * w) + T{1e-3};
        p.quat[i] = {x / len, y / len, z / len, w / len};
        p.scalar[i] = u(rng) + T{1.25};
    }
    p.outMat.assign(n, {});
    p.outVec.assign(n, {});
    p.outQuat.assign(n, {});
    p.outScalar.assign(n, T{});
}

inline void FillPools(size_t n) {
    std::mt19937_64 rng(20240611);
    Fill(SharedPools().f, PoolSize(n), rng);
    Fill(SharedPools().d, PoolSize(n), rng);
}

// Index of operand p for step i of a walk over n inputs (n a power of two).
inline size_t Operand(size_t i, size_t p, size_t n) { return (i + p * (n / 4)) & (n - 1); }

// A peer doing the library's own steps where its closed form does less:
// reported beside the closed form, not in the race for the fastest peer.
inline std::string SameWork(const char* who) { return std::string(who) + "-same-work"; }

}  // namespace kbench
