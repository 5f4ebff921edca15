// Stream form of the float MakePerspectiveLH (Projection.h), vectorised
// across elements: the halved fields of view of a block of elements go to
// the kernel's across-angle tangent (FloatTanStream), and the four elements
// that are not constants are formed four matrices to a register, each lane
// performing PerspectiveFromTangent's operations:
//   e5 = 1 / halfTan, e0 = e5 / aspect, e10 = zFar / (zFar - zNear),
//   e14 = ((-zNear) * zFar) / (zFar - zNear).
// A lane whose element fails its aspect test, or whose fovY is not finite
// (that element takes the single form), is given 1, 1, 0 and 1, which raise
// no flag: the single form raises none for a failing element.
// (RotationsStream.h says why the kernel's lanes need no test of the
// environment of their own.)
#pragma once

#include "simd/Sse2.h"

#if KMATRIX_SSE2
#include <stdint.h>

#include "numeric/FloatTrig.h"
#include "numeric/Tolerance.h"
#include "operations/Projection.h"
#include "operations/RotationsStream.h"
#include "operations/StreamElements.h"

namespace kmx {
namespace sse2 {

// The kernel: FloatTanStream, or its AVX twin on the AVX object.
using TanKernel = void (*)(const float*, float*, uint32_t) noexcept;

// The four quotients of four elements, lane by lane.
KMATRIX_SSE2_INLINE void QuotientsOfFour(const float* t, const float* a, const float* zn, const float* zf, float* e0,
                                         float* e5, float* e10, float* e14) {
    const __m128 nearZ = _mm_load_ps(zn), farZ = _mm_load_ps(zf);
    const __m128 yScale = _mm_div_ps(_mm_set1_ps(1.0f), _mm_load_ps(t));
    _mm_store_ps(e5, yScale);
    _mm_store_ps(e0, _mm_div_ps(yScale, _mm_load_ps(a)));
    _mm_store_ps(e10, _mm_div_ps(farZ, _mm_sub_ps(farZ, nearZ)));
    const __m128 minusNear = _mm_xor_ps(nearZ, _mm_set1_ps(-0.0f));
    _mm_store_ps(e14, _mm_div_ps(_mm_mul_ps(minusNear, farZ), _mm_sub_ps(farZ, nearZ)));
}

KMATRIX_SSE2_INLINE RowsF PerspectiveRows(float e0, float e5, float e10, float e14) {
    return {_mm_setr_ps(e0, 0, 0, 0), _mm_setr_ps(0, e5, 0, 0), _mm_setr_ps(0, 0, e10, 1), _mm_setr_ps(0, 0, e14, 0)};
}

KMATRIX_STREAM_BODY KReturn PerspectiveStream(TanKernel kernel, const StreamShape& shape, Output<KMat4F> out,
                                              Input<float> fovY, Input<float> aspect, Input<float> zNear,
                                              Input<float> zFar) {
    const auto single = [](float f, float a, float n, float z, KMat4F* o) {
        return MakePerspectiveLH<float>(f, a, n, z, o);
    };
    enum Kind : unsigned char { kComputed, kFails, kSingle };
    const bool direct = InPlaceOf(out);
    KReturn all = SUCCESS;
    for (uint32_t first = shape.first; first < shape.count; first += kAngleBlock) {
        const uint32_t n = BlockFrom(shape, first);
        alignas(16) float halfFov[kAngleBlock], halfTan[kAngleBlock], a[kAngleBlock], zn[kAngleBlock];
        alignas(16) float zf[kAngleBlock], e0[kAngleBlock], e5[kAngleBlock], e10[kAngleBlock], e14[kAngleBlock];
        Kind kind[kAngleBlock];
        for (uint32_t j = 0; j < n; ++j) {
            const uint32_t i = first + j;
            const float f = fovY[i];
            kind[j] = !IsFinite(f) ? kSingle : NearlyEqual(aspect[i], 0.0f) ? kFails : kComputed;
            const bool computed = kind[j] == kComputed;
            halfFov[j] = computed ? f / 2 : 0.0f;
            a[j] = computed ? aspect[i] : 1.0f;
            zn[j] = computed ? zNear[i] : 0.0f;
            zf[j] = computed ? zFar[i] : 1.0f;
        }
        kernel(halfFov, halfTan, n);
        for (uint32_t j = 0; j < n; ++j)
            if (kind[j] != kComputed) halfTan[j] = 1.0f;
        for (uint32_t j = n; j % 4 != 0; ++j) halfTan[j] = 1, a[j] = 1, zn[j] = 0, zf[j] = 1;
        for (uint32_t j = 0; j < n; j += 4)
            QuotientsOfFour(halfTan + j, a + j, zn + j, zf + j, e0 + j, e5 + j, e10 + j, e14 + j);
        for (uint32_t j = 0; j < n; ++j) {
            const uint32_t i = first + j;
            KReturn code = SUCCESS;
            if (kind[j] == kComputed) {
                StoreElement(out, direct, i, PerspectiveRows(e0[j], e5[j], e10[j], e14[j]));
            } else if (kind[j] == kSingle) {
                KMat4F element = out.Load(i);
                code = single(fovY[i], aspect[i], zNear[i], zFar[i], &element);
                out.Store(i, element);
            } else {
                code = FAILURE;
            }
            shape.Report(i, code);
            if (code != SUCCESS) all = FAILURE;
        }
    }
    return all;
}

// Double: element by element, each tangent from the C runtime as the single
// form takes it, only for an element whose aspect passes (a failing element
// is left untouched), and the matrix written as the rows of its four
// quotients. (The single form's zero matrix first, then its four quotients,
// copied whole in the loop, became a string copy: a stream slower than its
// single call.)
KMATRIX_STREAM_BODY KReturn PerspectiveStream(const StreamShape& shape, Output<KMat4D> out, Input<double> fovY,
                                              Input<double> aspect, Input<double> zNear, Input<double> zFar) {
    const bool direct = InPlaceOf(out);
    KReturn all = SUCCESS;
    for (uint32_t first = shape.first; first < shape.count; first += kAngleBlock) {
        const uint32_t n = BlockFrom(shape, first);
        double halfTan[kAngleBlock];
        bool fails[kAngleBlock];
        for (uint32_t j = 0; j < n; ++j) {
            fails[j] = NearlyEqual(aspect[first + j], 0.0);
            halfTan[j] = fails[j] ? 1.0 : Tan(fovY[first + j] / 2);
        }
        for (uint32_t j = 0; j < n; ++j) {
            const uint32_t i = first + j;
            if (fails[j]) {
                shape.Report(i, FAILURE);
                all = FAILURE;
                continue;
            }
            const double a = aspect[i], nearZ = zNear[i], farZ = zFar[i];
            const double yScale = 1 / halfTan[j];
            const double e0 = yScale / a, e10 = farZ / (farZ - nearZ), e14 = ((-nearZ) * farZ) / (farZ - nearZ);
            const __m128d o = _mm_setzero_pd();
            StoreElement(out, direct, i,
                         RowsD{{_mm_set_sd(e0), o, _mm_setr_pd(0, yScale), o, o, _mm_setr_pd(e10, 1), o, _mm_set_sd(e14)}});
            shape.Report(i, SUCCESS);
        }
    }
    return all;
}

}  // namespace sse2
}  // namespace kmx
#endif  // KMATRIX_SSE2
