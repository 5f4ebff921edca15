// Value types of the matrix interface and their constants.
//
// Matrices are row-major: e[4 * r + c] is row r, column c. Vectors and
// quaternions are x, y, z, w; in a quaternion w is the scalar part.
// Every type crosses the library boundary by value, so its layout is part of
// the binary interface and is pinned below.
#pragma once

#include <stddef.h>

namespace KX {
namespace MATH {

struct KMat4F {
    float e[16];
};

struct KMat4D {
    double e[16];
};

struct KVec4F {
    float x, y, z, w;
};

struct KVec4D {
    double x, y, z, w;
};

struct KQuatF {
    float x, y, z, w;  // (x, y, z) vector part, w scalar part
};

struct KQuatD {
    double x, y, z, w;  // (x, y, z) vector part, w scalar part
};

static_assert(sizeof(KMat4F) == 64 && alignof(KMat4F) == alignof(float), "KMat4F layout");
static_assert(sizeof(KMat4D) == 128 && alignof(KMat4D) == alignof(double), "KMat4D layout");
static_assert(sizeof(KVec4F) == 16 && alignof(KVec4F) == alignof(float), "KVec4F layout");
static_assert(sizeof(KVec4D) == 32 && alignof(KVec4D) == alignof(double), "KVec4D layout");
static_assert(sizeof(KQuatF) == 16 && alignof(KQuatF) == alignof(float), "KQuatF layout");
static_assert(sizeof(KQuatD) == 32 && alignof(KQuatD) == alignof(double), "KQuatD layout");
static_assert(offsetof(KMat4F, e) == 0 && offsetof(KMat4D, e) == 0, "matrix layout");
static_assert(offsetof(KVec4F, x) == 0 && offsetof(KVec4F, y) == 4 && offsetof(KVec4F, z) == 8 &&
                  offsetof(KVec4F, w) == 12,
              "KVec4F layout");
static_assert(offsetof(KVec4D, x) == 0 && offsetof(KVec4D, y) == 8 && offsetof(KVec4D, z) == 16 &&
                  offsetof(KVec4D, w) == 24,
              "KVec4D layout");
static_assert(offsetof(KQuatF, x) == 0 && offsetof(KQuatF, y) == 4 && offsetof(KQuatF, z) == 8 &&
                  offsetof(KQuatF, w) == 12,
              "KQuatF layout");
static_assert(offsetof(KQuatD, x) == 0 && offsetof(KQuatD, y) == 8 && offsetof(KQuatD, z) == 16 &&
                  offsetof(KQuatD, w) == 24,
              "KQuatD layout");

// Read-only starting values: ones exactly on the diagonal, +0.0 elsewhere.
inline constexpr KMat4F kIdentityF{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
inline constexpr KMat4D kIdentityD{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
inline constexpr KMat4F kZeroF{};
inline constexpr KMat4D kZeroD{};

}  // namespace MATH
}  // namespace KX
