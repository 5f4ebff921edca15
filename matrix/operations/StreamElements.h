// The arguments of a stream form: each a first element and a stride in bytes,
// element i at first + i * stride, any alignment. The object checks them
// (object/StreamArguments.h) before a stream form sees them, so every address
// below lies inside a range that does not wrap.
//
// Elements are copied in and out with memcpy: the pointers need not be
// aligned for their types, and a copy of bytes raises no flag and keeps
// every NaN as it is.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <utility>

#include "KReturn.h"

namespace kmx {

template <class T>
struct Input {
    const unsigned char* first;
    uint32_t stride;

    Input(const T* p, uint32_t byteStride) : first(reinterpret_cast<const unsigned char*>(p)), stride(byteStride) {}

    const unsigned char* At(uint32_t i) const { return first + static_cast<size_t>(i) * stride; }
    T operator[](uint32_t i) const {
        T element;
        memcpy(&element, At(i), sizeof element);
        return element;
    }
};

template <class T>
struct Output {
    unsigned char* first;
    uint32_t stride;

    Output(T* p, uint32_t byteStride) : first(reinterpret_cast<unsigned char*>(p)), stride(byteStride) {}

    unsigned char* At(uint32_t i) const { return first + static_cast<size_t>(i) * stride; }
    T Load(uint32_t i) const {
        T element;
        memcpy(&element, At(i), sizeof element);
        return element;
    }
    void Store(uint32_t i, const T& element) const { memcpy(At(i), &element, sizeof element); }
};

// Which elements, [first, count), and where their result codes go (null:
// nowhere). The call's own answer is SUCCESS when every element succeeded.
// A form vectorised across elements does the leading ones and leaves the
// rest to the element-by-element form with first moved on.
struct StreamShape {
    uint32_t count;
    KX::KReturn* results;
    uint32_t first = 0;

    StreamShape From(uint32_t element) const { return {count, results, element}; }

    void Report(uint32_t i, KX::KReturn code) const {
        if (results) memcpy(reinterpret_cast<unsigned char*>(results) + static_cast<size_t>(i) * sizeof code, &code,
                            sizeof code);
    }
};

// Whether every argument's elements lie where a reference to its type may
// point (pointer and stride multiples of the type's alignment), and no input
// is the output itself: then each element's single form can read its inputs
// and write its output in place, as it does for a host's variables.
template <class O, class... I>
inline bool Referable(const Output<O>& out, const Input<I>&... in) {
    const auto fits = [](const unsigned char* p, uint32_t stride, size_t alignment) {
        return (reinterpret_cast<uintptr_t>(p) | stride) % alignment == 0;
    };
    return fits(out.first, out.stride, alignof(O)) && ((fits(in.first, in.stride, alignof(I)) && in.first != out.first) && ...);
}

// Elements [shape.first, count) one at a time through single(inputs..., &output),
// in ascending order. Where the arguments are Referable, the single form gets
// references to the elements where they lie; otherwise copies, each element's
// inputs read before its output is written, so that an output that is exactly
// an input (same pointer, same stride) works as in place, and the output
// element goes to the single form as it was, so one that fails is left as the
// single form leaves it.
// The single form for arguments that are not Referable: a call of its own,
// out of the loop, since such arguments are rare and the loop it would be
// inlined into is compiled for every stream form.
#if defined(__GNUC__)
#  define KMATRIX_APART __attribute__((noinline))
#else
#  define KMATRIX_APART
#endif
template <class Single, class O, class... I>
KMATRIX_APART KX::KReturn Apart(Single single, O* out, const I&... in) {
    return single(in..., out);
}

template <class O, class Single, class... I>
inline KX::KReturn EachElement(const StreamShape& shape, Single single, Output<O> out, Input<I>... in) {
    KX::KReturn all = KX::SUCCESS;
    const auto report = [&](uint32_t i, KX::KReturn code) {
        shape.Report(i, code);
        if (code != KX::SUCCESS) all = KX::FAILURE;
    };
    if (Referable(out, in...)) {
        // Each argument's own copy walks along its elements.
        out.first = out.At(shape.first);
        ((in.first = in.At(shape.first)), ...);
        for (uint32_t i = shape.first; i < shape.count; ++i) {
            report(i, single(*reinterpret_cast<const I*>(in.first)..., reinterpret_cast<O*>(out.first)));
            out.first += out.stride;
            ((in.first += in.stride), ...);
        }
        return all;
    }
    for (uint32_t i = shape.first; i < shape.count; ++i) {
        O element = out.Load(i);
        const KX::KReturn code = Apart(single, &element, in[i]...);
        out.Store(i, element);
        report(i, code);
    }
    return all;
}

}  // namespace kmx

namespace kmx {

// Elements [shape.first, count) two at a time through two(output address
// of i, of i + 1, input addresses of i..., of i + 1...), the last of an odd
// number through one(output address, input addresses...), for the forms that
// cannot fail: the call answers SUCCESS and no element reports a code (these
// forms take no results). Each element's inputs are read before its output
// is written, and an output never meets another element's input
// (object/StreamArguments.h), so exactly in place works; the addresses need
// not be aligned.
template <class Two, class One, class O, class... I>
inline KX::KReturn EachPairAt(const StreamShape& shape, Two two, One one, Output<O> out, Input<I>... in) {
    // Each argument's own copy walks along its elements, up to the output's
    // last pair: on 32-bit x86 a count would live in memory, and its
    // decrement would chain every pass to the one before.
    const uint32_t left = shape.count - shape.first;
    out.first = out.At(shape.first);
    ((in.first = in.At(shape.first)), ...);
    const size_t outStride = out.stride;
    unsigned char* const pairsEnd = out.first + static_cast<size_t>(left & ~1u) * outStride;
    while (out.first != pairsEnd) {
        two(out.first, out.first + outStride, in.first..., (in.first + in.stride)...);
        out.first += 2 * outStride;
        ((in.first += 2 * static_cast<size_t>(in.stride)), ...);
    }
    if (left & 1) one(out.first, in.first...);
    return KX::SUCCESS;
}

// The same, one element at a time through body(output address, input
// addresses...), two to a pass.
template <class Body, size_t kInputs>
struct BothOfAPair {
    Body body;
    template <class... A>
    void operator()(unsigned char* first, unsigned char* second, A... inputs) const {
        const unsigned char* const in[] = {inputs..., nullptr};  // those of the first, then the second's
        Call(first, in, std::make_index_sequence<kInputs>());
        Call(second, in + kInputs, std::make_index_sequence<kInputs>());
    }
    template <size_t... K>
    void Call(unsigned char* out, const unsigned char* const* in, std::index_sequence<K...>) const {
        body(out, in[K]...);
    }
};

template <class Body, class O, class... I>
inline KX::KReturn EachElementAt(const StreamShape& shape, Body body, Output<O> out, Input<I>... in) {
    return EachPairAt(shape, BothOfAPair<Body, sizeof...(I)>{body}, body, out, in...);
}

}  // namespace kmx
