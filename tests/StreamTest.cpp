// Every stream form against its single form, element by element, through
// the two interfaces of one object: the same output bits (signed zeros
// included; where two NaNs meet, NaN on both sides), the same result codes, the same invalid,
// divide-by-zero and overflow flags over each call, and nothing else in
// memory touched.
//
// The arguments come from the mix the random sweeps use (RandomArguments.h),
// laid out four ways: each argument an array of its own; one array of
// padded records holding every argument of an element at an odd address;
// the first argument given once with stride 0; the output written over the
// first input as large as it (same pointer, same stride). Calls cycle
// through counts that leave every tail of a vectorised form (1, 2, 3, 5, 7,
// 8, 9, 1023); every second call asks for the result codes. The expected
// elements are computed in the default floating-point environment, and the
// stream calls cycle through every host environment (HostEnvironment.h):
// one call's environment test must cover all its elements, and the call must
// hand the host's control state back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "Bits.h"
#include "HostEnvironment.h"
#include "KMatrixPrecision.h"
#include "RandomArguments.h"
#include "StreamCall.h"
#include "StreamHost.h"

namespace kmtest {
namespace {

using KX::KReturn;

constexpr int kFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
constexpr uint32_t kCounts[] = {1, 2, 3, 5, 7, 8, 9, 1023};
constexpr KReturn kUnwrittenResult = static_cast<KReturn>(0x5a5a5a5a);

enum class Layout { kArrays, kRecords, kBroadcast, kInPlace };
const char* NameOf(Layout layout) {
    switch (layout) {
        case Layout::kArrays: return "arrays";
        case Layout::kRecords: return "padded records";
        case Layout::kBroadcast: return "first argument broadcast";
        case Layout::kInPlace: return "in place";
    }
    return "";
}

template <class T>
T ReadAt(const std::vector<unsigned char>& arena, size_t at) {
    T x;
    std::memcpy(&x, arena.data() + at, sizeof x);
    return x;
}
template <class T>
void WriteAt(std::vector<unsigned char>& arena, size_t at, const T& x) {
    std::memcpy(arena.data() + at, &x, sizeof x);
}

// Places for the inputs (sizes in) and the output (size out), or false when
// the layout does not apply (in place with no input as large as the output).
bool Arrange(Layout layout, const std::vector<size_t>& in, size_t out, uint32_t count, std::vector<Place>* places,
             size_t* arenaSize) {
    places->clear();
    std::vector<size_t> sizes = in;
    sizes.push_back(out);
    if (layout == Layout::kRecords) {
        size_t record = 0;
        for (size_t size : sizes) {
            places->push_back({1 + record, 0, size});
            record += size + 8;
        }
        for (Place& p : *places) p.stride = static_cast<uint32_t>(record);
        *arenaSize = 1 + record * count + 64;
        return true;
    }
    size_t next = 0;
    for (size_t k = 0; k < sizes.size(); ++k) {
        const bool broadcast = layout == Layout::kBroadcast && k == 0 && !in.empty();
        places->push_back({next, broadcast ? 0u : static_cast<uint32_t>(sizes[k]), sizes[k]});
        next += (broadcast ? sizes[k] : sizes[k] * count) + 64;
    }
    *arenaSize = next;
    if (layout == Layout::kInPlace) {
        auto first = std::find_if(in.begin(), in.end(), [&](size_t size) { return size >= out; });
        if (first == in.end()) return false;
        places->back() = (*places)[static_cast<size_t>(first - in.begin())];
        places->back().size = out;
    }
    return true;
}

// A value of each argument type from the sweep's mix.
template <class T>
T Random(Draw& d) {
    using S = KX::MATH::KScalarOf<T>;
    if constexpr (std::is_same_v<T, S>) {
        return d.Value<S>();
    } else if constexpr (sizeof(T) == 16 * sizeof(S)) {
        return RandomMatrix<S>(d);
    } else {
        const auto v = RandomVector<S>(d);
        return T{v.x, v.y, v.z, v.w};
    }
}

template <class... In>
std::tuple<In...> RandomArguments(Draw& d) {
    return std::tuple<In...>{Random<In>(d)...};
}

// A stream call through a member of KMatrixStream: each input as a pointer
// and a stride, then the output, its stride and the count, and the results
// for the operations that take them.
// The same bits, or NaN on both sides: which NaN comes out where two NaNs
// meet is the compiler's choice (x86 returns the first operand's, and + and *
// commute), so two compilations of one form may differ there.
template <class Out>
bool SameNumbers(const unsigned char* a, const unsigned char* b) {
    using S = KX::MATH::KScalarOf<Out>;
    for (size_t i = 0; i < sizeof(Out); i += sizeof(S)) {
        if (std::memcmp(a + i, b + i, sizeof(S)) == 0) continue;
        S x, y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        if (x != x && y != y) continue;
        return false;
    }
    return true;
}

template <class Out, class... In>
struct Sweep {
    using Single = KReturn (KX::MATH::KMatrix::*)(In..., Out*) noexcept;

    StreamObject& object;
    Single single;
    std::tuple<In...> (*draw)(Draw&);

    // The single form on each element of a snapshot of the arena, into a
    // copy of it: the arena the stream call must leave.
    template <size_t... K>
    KReturn Expect(const std::vector<unsigned char>& before, std::vector<unsigned char>* after,
                   const std::vector<Place>& places, uint32_t count, std::vector<KReturn>* codes,
                   std::index_sequence<K...>) const {
        KReturn all = KX::SUCCESS;
        for (uint32_t i = 0; i < count; ++i) {
            Out out = ReadAt<Out>(before, places.back().At(i));
            const KReturn code = (object.matrix.get()->*single)(ReadAt<In>(before, places[K].At(i))..., &out);
            WriteAt(*after, places.back().At(i), out);
            (*codes)[i] = code;
            if (code != KX::SUCCESS) all = KX::FAILURE;
        }
        return all;
    }

    template <class Fn>
    void Run(Fn stream, Layout layout, uint32_t elements) const {
        SCOPED_TRACE(NameOf(layout));
        Draw draw;
        uint32_t done = 0;
        for (int call = 0; done < elements; ++call) {
            const uint32_t count = kCounts[call % (sizeof kCounts / sizeof kCounts[0])];
            std::vector<Place> places;
            size_t arenaSize = 0;
            if (!Arrange(layout, {sizeof(In)...}, sizeof(Out), count, &places, &arenaSize)) return;
            // Every layout starts 0 or 16 bytes past a 32-byte boundary in
            // turn, whatever the allocator gives: the stream forms take 32
            // aligned bytes at a time from arrays that start 16 past one.
            std::vector<unsigned char> arena(arenaSize + 32, 0xa5);
            const size_t base = reinterpret_cast<uintptr_t>(arena.data()) % 32;
            const size_t shift = (32 + (call % 2 == 0 ? 16 : 0) - base) % 32;
            for (Place& place : places) place.offset += shift;
            for (uint32_t i = 0; i < count; ++i) {
                draw.StartSample();
                std::apply([&](const In&... value) {
                    size_t k = 0;
                    (WriteAt(arena, places[k++].At(i), value), ...);
                }, this->draw(draw));
            }

            std::vector<unsigned char> expected = arena;
            std::vector<KReturn> expectedCodes(count);
            std::feclearexcept(FE_ALL_EXCEPT);
            const KReturn expectedAnswer =
                Expect(arena, &expected, places, count, &expectedCodes, std::index_sequence_for<In...>());
            const int expectedFlags = std::fetestexcept(kFlags);

            const bool withResults = TakesResults<Fn, Out, In...>::value && call % 2 == 1;
            std::vector<KReturn> results(count, kUnwrittenResult);
            static const std::vector<HostEnvironment> hosts = AllHostEnvironments();
            const HostEnvironment& host = hosts[(call / 2) % hosts.size()];
            const uint64_t own = ControlState();
            const uint64_t hostState = ControlStateOf(host);
            SetControlState(hostState);
            SetFlags(0);
            const KReturn answer = CallStream<Fn, Out, In...>(*object.stream, stream, PointersInto(arena.data(), places),
                                                              places, count,
                                                              withResults ? results.data() : nullptr,
                                                              std::index_sequence_for<In...>());
            const int flags = static_cast<int>(RaisedFlags()) & kFlags;
            const uint64_t after = ControlState();
            SetControlState(own);
            SetFlags(0);

            SCOPED_TRACE("call " + std::to_string(call) + ", count " + std::to_string(count) + ", host " +
                         host.Name());
            EXPECT_EQ(after, hostState) << "the host's control state changed";
            EXPECT_EQ(answer, expectedAnswer);
            EXPECT_EQ(flags, expectedFlags) << "flags";
            for (uint32_t i = 0; i < count; ++i) {
                const size_t at = places.back().At(i);
                if (!SameNumbers<Out>(arena.data() + at, expected.data() + at)) {
                    ADD_FAILURE() << "element " << i << ": "
                                  << SameBits(ReadAt<Out>(arena, at), ReadAt<Out>(expected, at)).message();
                    return;
                }
                std::memcpy(expected.data() + at, arena.data() + at, sizeof(Out));
                if (withResults) {
                    ASSERT_EQ(results[i], expectedCodes[i]) << "result of element " << i;
                }
            }
            ASSERT_TRUE(arena == expected) << "bytes outside the outputs changed";
            done += count;
        }
    }
};

constexpr uint32_t kSamples = 1u << 14;

template <class Out, class... In, class SingleFn, class StreamFn>
void CheckEveryLayout(SingleFn single, StreamFn stream, std::tuple<In...> (*draw)(Draw&) = RandomArguments<In...>) {
    StreamObject object;
    ASSERT_TRUE(object.stream) << Library().error();
    const Sweep<Out, In...> sweep{object, single, draw};
    sweep.Run(stream, Layout::kArrays, kSamples);
    sweep.Run(stream, Layout::kRecords, kSamples / 4);
    sweep.Run(stream, Layout::kBroadcast, kSamples / 4);
    sweep.Run(stream, Layout::kInPlace, kSamples / 4);
}

// The look-at's degenerate cases among the ordinary ones: the target on the
// eye, or up along the view direction.
template <class V>
std::tuple<V, V, V> LookAtArguments(Draw& d) {
    const V eye = Random<V>(d);
    V target = Random<V>(d), up = Random<V>(d);
    switch (d.Bits64() & 15) {
        case 0: target = eye; break;
        case 1: up = {target.x - eye.x, target.y - eye.y, target.z - eye.z, 0}; break;
        default: break;
    }
    return {eye, target, up};
}

template <class S>
struct Forms {
    using P = KX::MATH::KPrecision<S>;
    using SP = KX::MATH::KStreamPrecision<S>;
    using M = typename P::Mat;
    using V = typename P::Vec;
    using Q = typename P::Quat;

    static void Add() { CheckEveryLayout<M, M, M>(P::AddMatrices, SP::AddMatrices); }
    static void Subtract() { CheckEveryLayout<M, M, M>(P::SubtractMatrices, SP::SubtractMatrices); }
    static void Multiply() { CheckEveryLayout<M, M, M>(P::MultiplyMatrices, SP::MultiplyMatrices); }
    static void Transform() { CheckEveryLayout<V, M, V>(P::TransformVector, SP::TransformVector); }
    static void FromQuaternion() { CheckEveryLayout<M, Q>(P::MatrixFromQuaternion, SP::MatrixFromQuaternion); }
    static void Scale() { CheckEveryLayout<M, M, S>(P::MultiplyByScalar, SP::MultiplyByScalar); }
    static void Determinant() { CheckEveryLayout<S, M>(P::ComputeDeterminant, SP::ComputeDeterminant); }
    static void Transpose() { CheckEveryLayout<M, M>(P::TransposeMatrix, SP::TransposeMatrix); }
    static void Invert() { CheckEveryLayout<M, M>(P::InvertMatrix, SP::InvertMatrix); }
    static void Identity() { CheckEveryLayout<M>(P::MakeIdentity, SP::MakeIdentity); }
    static void ExtractRotation() { CheckEveryLayout<Q, M>(P::ExtractRotation, SP::ExtractRotation); }
    static void ExtractTranslation() { CheckEveryLayout<V, M>(P::ExtractTranslation, SP::ExtractTranslation); }
    static void ExtractScale() { CheckEveryLayout<V, M>(P::ExtractScale, SP::ExtractScale); }
    static void RotateX() { CheckEveryLayout<M, M, S>(P::RotateX, SP::RotateX); }
    static void RotateY() { CheckEveryLayout<M, M, S>(P::RotateY, SP::RotateY); }
    static void RotateZ() { CheckEveryLayout<M, M, S>(P::RotateZ, SP::RotateZ); }
    static void YawPitchRoll() { CheckEveryLayout<M, S, S, S>(P::MakeYawPitchRoll, SP::MakeYawPitchRoll); }
    static void AxisAngle() { CheckEveryLayout<M, V, S>(P::MakeAxisAngleRotation, SP::MakeAxisAngleRotation); }
    static void Translate() { CheckEveryLayout<M, M, V>(P::ApplyTranslation, SP::ApplyTranslation); }
    static void ApplyScale() { CheckEveryLayout<M, M, V>(P::ApplyScale, SP::ApplyScale); }
    static void Lerp() { CheckEveryLayout<M, M, M, S>(P::LerpMatrices, SP::LerpMatrices); }
    static void Perspective() { CheckEveryLayout<M, S, S, S, S>(P::MakePerspectiveLH, SP::MakePerspectiveLH); }
    static void LookAt() { CheckEveryLayout<M, V, V, V>(P::MakeLookAtLH, SP::MakeLookAtLH, LookAtArguments<V>); }
};

struct Row {
    const char* name;
    void (*check)();
};

using F = Forms<float>;
using D = Forms<double>;

const Row kRows[] = {
    {"AddMatricesF", F::Add}, {"SubtractMatricesF", F::Subtract}, {"MultiplyMatricesF", F::Multiply},
    {"TransformVectorF", F::Transform}, {"MatrixFromQuaternionF", F::FromQuaternion},
    {"MultiplyByScalarF", F::Scale}, {"ComputeDeterminantF", F::Determinant}, {"TransposeMatrixF", F::Transpose},
    {"InvertMatrixF", F::Invert}, {"MakeIdentityF", F::Identity}, {"ExtractRotationF", F::ExtractRotation},
    {"ExtractTranslationF", F::ExtractTranslation}, {"ExtractScaleF", F::ExtractScale}, {"RotateXF", F::RotateX},
    {"RotateYF", F::RotateY}, {"RotateZF", F::RotateZ}, {"MakeYawPitchRollF", F::YawPitchRoll},
    {"MakeAxisAngleRotationF", F::AxisAngle}, {"ApplyTranslationF", F::Translate}, {"ApplyScaleF", F::ApplyScale},
    {"LerpMatricesF", F::Lerp}, {"MakePerspectiveLHF", F::Perspective}, {"MakeLookAtLHF", F::LookAt},
    {"AddMatricesD", D::Add}, {"SubtractMatricesD", D::Subtract}, {"MultiplyMatricesD", D::Multiply},
    {"TransformVectorD", D::Transform}, {"MatrixFromQuaternionD", D::FromQuaternion},
    {"MultiplyByScalarD", D::Scale}, {"ComputeDeterminantD", D::Determinant}, {"TransposeMatrixD", D::Transpose},
    {"InvertMatrixD", D::Invert}, {"MakeIdentityD", D::Identity}, {"ExtractRotationD", D::ExtractRotation},
    {"ExtractTranslationD", D::ExtractTranslation}, {"ExtractScaleD", D::ExtractScale}, {"RotateXD", D::RotateX},
    {"RotateYD", D::RotateY}, {"RotateZD", D::RotateZ}, {"MakeYawPitchRollD", D::YawPitchRoll},
    {"MakeAxisAngleRotationD", D::AxisAngle}, {"ApplyTranslationD", D::Translate}, {"ApplyScaleD", D::ApplyScale},
    {"LerpMatricesD", D::Lerp}, {"MakePerspectiveLHD", D::Perspective}, {"MakeLookAtLHD", D::LookAt},
};

class StreamForm : public ::testing::TestWithParam<Row> {};

TEST_P(StreamForm, GivesTheSingleFormsBitsCodesAndFlags) { GetParam().check(); }

INSTANTIATE_TEST_SUITE_P(EveryOperation, StreamForm, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kmtest
