// The AVX form of the double product (see ProductTransform.h): row r of
// a x b in one register, lane c holding
// ((a[4r]*b0[c] + a[4r+1]*b1[c]) + a[4r+2]*b2[c]) + a[4r+3]*b3[c], each
// product rounded on its own and the sums left to right.
#pragma once

#include "Avx.h"
#include "ProductTransform.h"

#if KMATRIX_AVX
namespace kmx {
namespace avx {

// Lane c: ((v[0]*m0[c] + v[1]*m1[c]) + v[2]*m2[c]) + v[3]*m3[c]. Each v[k] is
// broadcast from memory (an 8-byte load within one of the caller's 16-byte
// stores, which store forwarding serves): an exact copy.
KMATRIX_AVX_INLINE __m256d RowTimesMatrix(const double* v, const RowsD& m) {
    __m256d sum = _mm256_mul_pd(_mm256_broadcast_sd(v + 0), m.r[0]);
    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_broadcast_sd(v + 1), m.r[1]));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_broadcast_sd(v + 2), m.r[2]));
    return _mm256_add_pd(sum, _mm256_mul_pd(_mm256_broadcast_sd(v + 3), m.r[3]));
}

KMATRIX_AVX_INLINE KReturn MultiplyMatrices(const KMat4D& a, const KMat4D& b, KMat4D* out) {
    if (!out) return FAILURE;
    const RowsD y = Load(b);
    for (int r = 0; r < 4; ++r) _mm256_storeu_pd(out->e + 4 * r, RowTimesMatrix(a.e + 4 * r, y));
    return SUCCESS;
}

// The vector transform keeps its SSE2 form: with v broadcast from memory
// like a row of a here, it measured slower than the SSE2 form, which reads v
// in two 16-byte halves.

}  // namespace avx
}  // namespace kmx
#endif  // KMATRIX_AVX
