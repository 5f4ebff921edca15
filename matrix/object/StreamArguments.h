// The checks every stream form makes before it reads or writes anything
// (interface/KMatrixStream.h states them). With count > 0 the arguments are
// refused when
//  - a pointer is null (results may be);
//  - the output's stride is smaller than its element and count > 1, so that
//    two elements' outputs would overlap;
//  - an argument's bytes, from its first element to the end of its last,
//    would run past the top of the address space;
//  - the output overlaps an input, unless it is that input exactly (same
//    pointer, and the same stride when count > 1): then output i covers no
//    later element's input, and each element's inputs are read before its
//    output is written;
//  - the results overlap the output or an input.
// Overlap is decided element by element for two arguments of one stride or
// where one has stride 0; for two other strides, by the spans from the first
// element's first byte to the last element's last byte.
// Inputs may overlap one another freely: they are only read.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "KReturn.h"
#include "numeric/DefaultEnvironment.h"
#include "operations/StreamElements.h"

// The checks are calls: one copy of each serves every stream form.
#if defined(__clang__)
#  define KMATRIX_STREAM_CHECKS __attribute__((noinline))
#elif defined(__GNUC__)
#  define KMATRIX_STREAM_CHECKS __attribute__((noinline, noclone))
#else
#  define KMATRIX_STREAM_CHECKS
#endif

namespace kmx {
namespace stream_arguments {

// One argument's bytes: element i is [first + i * stride, + size).
struct Extent {
    uint64_t first;
    uint64_t stride;
    uint64_t size;
};

template <class T>
Extent ExtentOf(const unsigned char* first, uint32_t stride) {
    return {static_cast<uint64_t>(reinterpret_cast<uintptr_t>(first)), stride, sizeof(T)};
}

// Whether the last byte of the last element lies at or below the top
// address. The sums are taken in 64 bits, which hold (2^32 - 1)^2 even where
// addresses are 32 bits wide.
inline bool FitsBelowTop(const Extent& e, uint32_t count) {
    const uint64_t room = static_cast<uint64_t>(UINTPTR_MAX) - e.first;
    const uint64_t span = static_cast<uint64_t>(count - 1) * e.stride;
    return span <= room && e.size - 1 <= room - span;
}

inline int64_t FloorDivide(int64_t x, int64_t d) {  // d > 0
    const int64_t q = x / d;
    return (x % d != 0 && x < 0) ? q - 1 : q;
}

// Whether -lb < d + k s < la for some k in [kMin, kMax], s >= 0: where
// element i of a starts at a.first + i s and element i + k of b at
// b.first + (i + k) s, with d = b.first - a.first, the two meet.
inline bool MeetAlong(int64_t d, int64_t s, int64_t la, int64_t lb, int64_t kMin, int64_t kMax) {
    if (s == 0) return -lb < d && d < la;
    const int64_t kLow = FloorDivide(-lb - d, s) + 1;   // the least k with d + k s > -lb
    const int64_t kHigh = -FloorDivide(d - la, s) - 1;  // the greatest k with d + k s < la
    return (kLow > kMin ? kLow : kMin) <= (kHigh < kMax ? kHigh : kMax);
}

// Whether some element of a meets some element of b. Exact where the two
// strides are equal or one of them is 0 (one element given to all); where
// they differ otherwise, where the spans from first to last byte meet.
inline bool Meet(const Extent& a, const Extent& b, uint32_t count) {
    const uint64_t aLast = a.first + (count - 1) * a.stride + a.size - 1;
    const uint64_t bLast = b.first + (count - 1) * b.stride + b.size - 1;
    if (aLast < b.first || bLast < a.first) return false;
    if (count == 1) return true;
    const int64_t d = static_cast<int64_t>(b.first - a.first);
    const int64_t la = static_cast<int64_t>(a.size), lb = static_cast<int64_t>(b.size);
    const int64_t reach = static_cast<int64_t>(count) - 1;
    if (a.stride == b.stride) return MeetAlong(d, static_cast<int64_t>(a.stride), la, lb, -reach, reach);
    if (b.stride == 0) return MeetAlong(d, static_cast<int64_t>(a.stride), la, lb, -reach, 0);
    if (a.stride == 0) return MeetAlong(d, static_cast<int64_t>(b.stride), la, lb, 0, reach);
    return true;
}

inline bool InPlace(const Extent& out, const Extent& in, uint32_t count) {
    return out.first == in.first && (count == 1 || out.stride == in.stride);
}

// The checks on the arguments' extents; a null first means a null pointer.
KMATRIX_STREAM_CHECKS bool ExtentsValid(uint32_t count, const Extent& out, const Extent* results, const Extent* inputs, size_t inputCount);

}  // namespace stream_arguments

// Whether a stream form of count > 0 elements may run on these arguments.
template <class O, class... I>
bool StreamArgumentsValid(const StreamShape& shape, const Output<O>& out, const Input<I>&... in) {
    using namespace stream_arguments;
    const Extent resultsExtent =
        ExtentOf<KX::KReturn>(reinterpret_cast<const unsigned char*>(shape.results), sizeof(KX::KReturn));
    const Extent inputs[sizeof...(I) + 1] = {ExtentOf<I>(in.first, in.stride)..., {}};
    return ExtentsValid(shape.count, ExtentOf<O>(out.first, out.stride), shape.results ? &resultsExtent : nullptr,
                        inputs, sizeof...(I));
}

// A stream form on checked arguments: count 0 does nothing, arguments that
// fail the checks get INVALID_ARGUMENT before anything is read or written.
// The form runs in the default floating-point environment
// (numeric/DefaultEnvironment.h), one test for the whole call: the elements'
// forms make none of their own.
// One function for every stream form of one signature, whichever object, so
// that each object's member stays a call.
template <class O, class... I>
KMATRIX_STREAM_CHECKS KX::KReturn CheckedStream(KX::KReturn (*form)(const StreamShape&, Output<O>, Input<I>...), const StreamShape& shape,
                          Output<O> out, Input<I>... in) {
    if (shape.count == 0) return KX::SUCCESS;
    if (!StreamArgumentsValid(shape, out, in...)) return KX::INVALID_ARGUMENT;
#if defined(KMATRIX_ENVIRONMENT_HELD)
    const DefaultEnvironment environment;
#else
    if (KMATRIX_ENVIRONMENT_RARELY(!InDefaultEnvironmentAlready<Encoding::kSse>()))
        return CallInDefaultEnvironment(form, shape, out, in...);
#endif
    return form(shape, out, in...);
}

}  // namespace kmx
