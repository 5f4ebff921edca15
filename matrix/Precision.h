// Maps a scalar type to the value types, constants and tolerance thresholds
// of its precision, so that float and double twins share one template body.
#pragma once

#include "KMatrixTypes.h"

namespace kmx {

using namespace KX::MATH;

template <class T>
struct Precision;

template <>
struct Precision<float> {
    using Mat = KMat4F;
    using Vec = KVec4F;
    using Quat = KQuatF;
    static constexpr float kEpsilon = 0x1p-23f;         // FLT_EPSILON
    static constexpr float kTenEpsilon = 0x1.4p-20f;    // 10 * FLT_EPSILON, exact
    static constexpr const KMat4F& kIdentity = kIdentityF;
    static constexpr const KMat4F& kZero = kZeroF;
};

template <>
struct Precision<double> {
    using Mat = KMat4D;
    using Vec = KVec4D;
    using Quat = KQuatD;
    static constexpr double kEpsilon = 0x1p-52;         // DBL_EPSILON
    static constexpr double kTenEpsilon = 0x1.4p-49;    // 10 * DBL_EPSILON, exact
    static constexpr const KMat4D& kIdentity = kIdentityD;
    static constexpr const KMat4D& kZero = kZeroD;
};

template <class T>
using Mat4 = typename Precision<T>::Mat;
template <class T>
using Vec4 = typename Precision<T>::Vec;
template <class T>
using Quat = typename Precision<T>::Quat;

}  // namespace kmx
