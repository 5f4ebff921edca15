// The look-at over a stream, several elements to a register: lane l of every
// vector is element i + l of a group, and each lane takes MakeLookAtLH's
// steps (View.h) in its order: the difference, the squared length summed
// ((x*x + y*y) + z*z), the square root (a float's taken in double), the
// length test, the divisions by the length, the cross products with each
// product's operand order, the three projections of eye and their negation.
//
// The single form stops at a length that fails its test. A lane that fails
// goes on with zeros (a length of 1 to divide by) in place of its vectors,
// so that it raises nothing the single form does not raise; its element is
// then handed to the single form, which leaves the identity and answers
// FAILURE, on copies of its inputs read before its output is written.
//
// A lane set L names its lane type (L::Lanes, with the arithmetic operators;
// a mask of lanes is of the same type), its scalar, vector and matrix types
// (L::Scalar, L::Vector, L::Element) and how many lanes it has (L::kCount).
// It gives Zero(), One(), Splat, Sqrt, Negated, the comparisons Greater and
// LessEqual (signalling, as the scalar ones are: a NaN lane raises invalid),
// Select, Or, Bits (the mask as one bit per lane), and moves vectors into
// lanes (ToLanes) and the view's rows out of them (StoreView).
#pragma once

#include "operations/StreamElements.h"
#include "operations/View.h"

#if defined(__GNUC__)
#  define KMATRIX_LANES_INLINE inline __attribute__((always_inline))
#else
#  define KMATRIX_LANES_INLINE inline
#endif

namespace kmx {

template <class Lanes>
struct LaneVector {
    Lanes x, y, z;
};

template <class L>
KMATRIX_LANES_INLINE typename L::Lanes MagnitudeLanes(typename L::Lanes x) {  // Magnitude: x > 0 ? x : -x
    return L::Select(L::Greater(x, L::Zero()), x, L::Negated(x));
}

// The look-at's length test, NearlyEqual(length, 0) with the single-precision
// thresholds in both precisions (kLookAtIsNearlyZero), in each lane with the
// scalar test's comparisons: every lane forms both, where the scalar test
// stops at the first that holds, which raises nothing more for a lane that
// is not NaN.
template <class L>
KMATRIX_LANES_INLINE typename L::Lanes LengthNearlyZero(typename L::Lanes length) {
    using Lanes = typename L::Lanes;
    using T = typename L::Scalar;
    const Lanes d = MagnitudeLanes<L>(length - L::Zero());
    const Lanes ma = MagnitudeLanes<L>(length), mb = MagnitudeLanes<L>(L::Zero());
    const Lanes m = L::Select(L::Greater(ma, mb), ma, mb);
    const T epsilon = Precision<float>::kEpsilon, tenEpsilon = Precision<float>::kTenEpsilon;
    return L::Or(L::LessEqual(d, L::Splat(epsilon)), L::LessEqual(d, L::Splat(tenEpsilon) * m));
}

template <class L>
KMATRIX_LANES_INLINE LaneVector<typename L::Lanes> Selected(typename L::Lanes mask, const LaneVector<typename L::Lanes>& a,
                                                          const LaneVector<typename L::Lanes>& b) {
    return {L::Select(mask, a.x, b.x), L::Select(mask, a.y, b.y), L::Select(mask, a.z, b.z)};
}

// The view direction of one group, and what the second pass needs of it.
template <class Lanes>
struct LookAtDirection {
    LaneVector<Lanes> camDir, up, eye;  // up is zero in the lanes that fail
    Lanes dirFails;
};

// The axes of one group, zero in the lanes that fail, and its eye, zero there
// too.
template <class Lanes>
struct LookAtAxes {
    LaneVector<Lanes> camRight, camDir, eye;
    Lanes fails;
};

// The groups of a block go through the steps in three passes, each group of a
// pass independent of the others, so that the processor overlaps the long
// chains of square roots and divisions of several groups.
constexpr uint32_t kLookAtGroupsPerBlock = 8;

// The whole groups from shape.first; *next is the first element left for the
// element-by-element form. single(eye, target, up, &out) is the single form.
template <class L, class Single>
KMATRIX_LANES_INLINE KReturn LookAtInLanes(const StreamShape& shape, Output<typename L::Element> out,
                                           Input<typename L::Vector> eye, Input<typename L::Vector> target,
                                           Input<typename L::Vector> up, Single single, uint32_t* next) {
    using Lanes = typename L::Lanes;
    using Vec = LaneVector<Lanes>;
    using M = typename L::Element;
    constexpr uint32_t kCount = L::kCount;
    const Vec zero{L::Zero(), L::Zero(), L::Zero()};
    KReturn all = SUCCESS;
    uint32_t i = shape.first;
    while (shape.count - i >= kCount) {
        const uint32_t whole = (shape.count - i) / kCount;
        const uint32_t groups = whole < kLookAtGroupsPerBlock ? whole : kLookAtGroupsPerBlock;
        // Every input of the block is read in the first pass, before the
        // second writes an output: an output may be its own element's eye.
        LookAtDirection<Lanes> first[kLookAtGroupsPerBlock];
        for (uint32_t g = 0; g < groups; ++g) {
            const uint32_t at = i + g * kCount;
            const Vec e = L::ToLanes(eye, at), t = L::ToLanes(target, at), u = L::ToLanes(up, at);
            Vec camDir{t.x - e.x, t.y - e.y, t.z - e.z};
            Lanes dirLength = L::Sqrt((camDir.x * camDir.x + camDir.y * camDir.y) + camDir.z * camDir.z);
            const Lanes dirFails = LengthNearlyZero<L>(dirLength);
            camDir = Selected<L>(dirFails, zero, camDir);
            dirLength = L::Select(dirFails, L::One(), dirLength);
            first[g] = {{camDir.x / dirLength, camDir.y / dirLength, camDir.z / dirLength},
                        Selected<L>(dirFails, zero, u), e, dirFails};
        }
        LookAtAxes<Lanes> second[kLookAtGroupsPerBlock];
        for (uint32_t g = 0; g < groups; ++g) {
            const Vec& u = first[g].up;
            Vec camDir = first[g].camDir;
            Vec camRight{u.y * camDir.z - u.z * camDir.y,  // up x camDir
                         u.z * camDir.x - u.x * camDir.z,
                         u.x * camDir.y - u.y * camDir.x};
            Lanes rightLength =
                L::Sqrt((camRight.x * camRight.x + camRight.y * camRight.y) + camRight.z * camRight.z);
            const Lanes fails = L::Or(first[g].dirFails, LengthNearlyZero<L>(rightLength));
            camRight = Selected<L>(fails, zero, camRight);
            rightLength = L::Select(fails, L::One(), rightLength);
            second[g] = {{camRight.x / rightLength, camRight.y / rightLength, camRight.z / rightLength},
                         Selected<L>(fails, zero, camDir), Selected<L>(fails, zero, first[g].eye), fails};
        }
        for (uint32_t g = 0; g < groups; ++g, i += kCount) {
            const Vec& camRight = second[g].camRight;
            const Vec& camDir = second[g].camDir;
            const Vec& e = second[g].eye;
            const Lanes fails = second[g].fails;
            const Vec camUp{camDir.y * camRight.z - camDir.z * camRight.y,  // camDir x camRight
                            camDir.z * camRight.x - camDir.x * camRight.z,
                            camDir.x * camRight.y - camDir.y * camRight.x};

            const Vec temp{(camRight.x * e.x + camRight.y * e.y) + camRight.z * e.z,
                           (camUp.x * e.x + camUp.y * e.y) + camUp.z * e.z,
                           (camDir.x * e.x + camDir.y * e.y) + camDir.z * e.z};
            const Vec negated{L::Negated(temp.x), L::Negated(temp.y), L::Negated(temp.z)};

            const unsigned failed = L::Bits(fails);
            if (failed == 0) {
                L::StoreView(camRight, camUp, camDir, negated, out, i);
                for (uint32_t l = 0; l < kCount; ++l) shape.Report(i + l, SUCCESS);
                continue;
            }
            // This group's outputs are not written yet, so its inputs are
            // still there to copy.
            M views[kCount];
            L::StoreView(camRight, camUp, camDir, negated, Output<M>(views, sizeof(M)), 0);
            for (uint32_t l = 0; l < kCount; ++l) {
                KReturn code = SUCCESS;
                M element = views[l];
                if (failed & (1u << l)) {
                    const typename L::Vector e = eye[i + l], t = target[i + l], v = up[i + l];
                    element = out.Load(i + l);
                    code = single(e, t, v, &element);
                    all = FAILURE;
                }
                out.Store(i + l, element);
                shape.Report(i + l, code);
            }
        }
    }
    *next = i;
    return all;
}

}  // namespace kmx
