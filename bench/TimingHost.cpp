// The timing host for the Windows build: every operation of KMatrix_DLL.dll
// called as a host calls it (the DLL loaded at run time, a virtual call, the
// arguments by value, on the stack in the 32-bit ABI), beside the call floor
// built the same way, and GLM's inline loops compiled for 32-bit Windows
// with the project's options (TimingHostGlm.cpp). Google Benchmark is not at
// hand for MinGW, so this is a small loop of its own; under Wine the 32-bit
// code runs natively, so the times are real. The stream forms are timed too,
// one call for the whole working set (the JSON's figure is per call;
// bench/report.py divides).
//
//   kmatrix_timing.exe out.json [repetitions]
//
// The JSON has the shape of Google Benchmark's (one "median" aggregate per
// operation, contender and working set), so bench/report.py reads it as it
// reads the Linux figures.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "EveryOperation.h"
#include "Inputs.h"
#include "KMatrix.h"
#include "KMatrixLoader.h"
#include "KMatrixPrecision.h"
#include "KMatrixProcessor.h"
#include "KMatrixStream.h"
#include "TimingHost.h"

namespace kbench {

Pools& SharedPools() {
    static Pools pools;
    return pools;
}

double Seconds() {
    static const double period = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return 1.0 / static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * period;
}

}  // namespace kbench

namespace {

using namespace kbench;
using KX::KReturn;

constexpr size_t kInputs = kSmall;  // cache-resident, as the Linux table's first set

template <class M> struct Member;
template <class... P>
struct Member<KReturn (KMatrix::*)(P...) noexcept> {
    using Params = std::tuple<P...>;
    static constexpr size_t kArgs = sizeof...(P) - 1;
    using Out = std::remove_pointer_t<std::tuple_element_t<kArgs, Params>>;
};

volatile int sink;

// `iterations` calls of F on object, walking the working set; ns per call.
template <auto F, size_t... I>
double TimeCalls(KMatrix* object, long iterations, std::index_sequence<I...>) {
    using M = Member<decltype(F)>;
    using Out = typename M::Out;
    using T = KScalarOf<Out>;
    Pool<T>& pool = SharedPools().Of(T{});
    Out* out = pool.Out(static_cast<Out*>(nullptr));
    int codes = 0;
    size_t i = 0;
    const double start = Seconds();
    for (long k = 0; k < iterations; ++k) {
        codes += (object->*F)(
            pool.In(Operand(i, I, kInputs),
                    static_cast<std::decay_t<std::tuple_element_t<I, typename M::Params>>*>(nullptr))...,
            out + i);
        i = (i + 1) & (kInputs - 1);
    }
    const double elapsed = Seconds() - start;
    sink = codes;
    return elapsed * 1e9 / static_cast<double>(iterations);
}

template <class Fn, class Out, class... A>
KReturn CallStream(KMatrixStream& s, Fn fn, Out* out, A... inputs) {
    if constexpr (std::is_invocable_v<Fn, KMatrixStream&, A..., Out*, uint32_t, uint32_t, KReturn*>)
        return (s.*fn)(inputs..., out, sizeof(Out), kInputs, nullptr);
    else
        return (s.*fn)(inputs..., out, sizeof(Out), kInputs);
}

// `calls` stream calls of S over the working set, each argument an array of
// its own; ns per call of kInputs elements, as the Linux stream rows.
template <auto F, auto S, size_t... I>
double TimeStream(KMatrixStream* stream, long calls, std::index_sequence<I...>) {
    using M = Member<decltype(F)>;
    using Out = typename M::Out;
    using T = KScalarOf<Out>;
    Pool<T>& pool = SharedPools().Of(T{});
    Out* out = pool.Out(static_cast<Out*>(nullptr));
    const auto arguments = std::tuple_cat(std::make_tuple(
        &pool.In(I * kOperandSpread, static_cast<std::decay_t<std::tuple_element_t<I, typename M::Params>>*>(nullptr)),
        static_cast<uint32_t>(sizeof(std::decay_t<std::tuple_element_t<I, typename M::Params>>)))...);
    int codes = 0;
    const double start = Seconds();
    for (long k = 0; k < calls; ++k)
        codes += std::apply([&](auto... a) { return CallStream(*stream, S, out, a...); }, arguments);
    const double elapsed = Seconds() - start;
    sink = codes;
    return elapsed * 1e9 / static_cast<double>(calls);
}

struct Result {
    std::string op, who;
    double median;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Contender {
    const char* who;
    KMatrix* object;
};

int repetitions = 7;

// One contender of one operation: time(steps) runs that many steps (calls,
// or a peer's elements) and gives the ns of one.
struct Timed {
    std::string who;
    std::function<double(long)> time;
    long steps, mostSteps;
};

// Twice the steps until one run takes about 20 ms.
void Calibrate(Timed& t) {
    while (t.time(t.steps) * static_cast<double>(t.steps) <= 2e7 && t.steps <= t.mostSteps) t.steps *= 2;
}

// Library, floor, stream and the peers' loops take turns, repetition by
// repetition, so that a slow moment of a shared machine falls on all of them.
template <auto F, auto S>
void Time(const std::string& op, const Contender (&contenders)[2], KMatrixStream* stream,
          const std::vector<PeerLoop>& peers, std::vector<Result>& results) {
    constexpr auto seq = std::make_index_sequence<Member<decltype(F)>::kArgs>{};
    std::vector<Timed> timed;
    for (const Contender& c : contenders)
        timed.push_back({c.who, [object = c.object](long steps) { return TimeCalls<F>(object, steps, seq); },
                         1L << 12, 1L << 26});
    timed.push_back({"stream", [stream](long calls) { return TimeStream<F, S>(stream, calls, seq); },
                     1L << 4, 1L << 20});
    for (const PeerLoop& peer : peers)
        if (peer.op == op) timed.push_back({peer.who, peer.nsPerStep, 1L << 12, 1L << 26});
    for (Timed& t : timed) Calibrate(t);
    std::vector<std::vector<double>> times(timed.size());
    for (int r = 0; r < repetitions; ++r)
        for (size_t c = 0; c < timed.size(); ++c) times[c].push_back(timed[c].time(timed[c].steps));
    for (size_t c = 0; c < timed.size(); ++c) {
        const double median = Median(times[c]);
        results.push_back({op, timed[c].who, median});
        if (timed[c].who == "stream")
            std::printf("%-24s %-20s %8.2f ns per element\n", op.c_str(), "stream",
                        median / static_cast<double>(kInputs));
        else
            std::printf("%-24s %-20s %8.2f ns\n", op.c_str(), timed[c].who.c_str(), median);
    }
}

// The DLL and its object stay for the whole run.
KMatrix* Load(const char* dll) {
    auto* library = new KMatrixLibrary(dll);
    KMatrixPtr object = library->Create();
    if (!object) {
        std::fprintf(stderr, "%s\n", library->Error().c_str());
        std::exit(2);
    }
    return object.detach();
}

}  // namespace

// Times every operation of a precision on both contenders, its stream form
// and the peers' loops.
struct Timer {
    const Contender (&contenders)[2];
    KMatrixStream* stream;
    const std::vector<PeerLoop>& peers;
    std::vector<Result>& results;
    template <auto F, auto S>
    void Visit(const std::string& op) const { Time<F, S>(op, contenders, stream, peers, results); }
};

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kmatrix_timing out.json [repetitions]\n");
        return 1;
    }
    if (argc > 2) repetitions = std::max(1, std::atoi(argv[2]));
    FillPools(kInputs);
    std::vector<PeerLoop> peers;
    AddGlmLoops("glm", peers);
    AddGlmSimdLoops("glm-simd", peers);

    // Which object the DLL's factory constructs here (the same test it makes).
    const char* object = KX::MATH::FactoryChoosesAvx() ? "AVX" : "SSE2";
    std::printf("library object: %s\n", object);
    const Contender c[2] = {{"library", Load("KMatrix_DLL.dll")},
                            {"floor", Load("kmatrix_call_floor.dll")}};
    void* stream = nullptr;
    if (c[0].object->QueryInterfaceById(KX::kIdMatrixStream, &stream) != KX::SUCCESS) return 2;
    KMatrixStream* const streamInterface = static_cast<KMatrixStream*>(stream);
    std::vector<Result> r;
    ForEachStreamOperation<float>(Timer{c, streamInterface, peers, r});
    ForEachStreamOperation<double>(Timer{c, streamInterface, peers, r});

    std::FILE* json = std::fopen(argv[1], "wb");
    if (!json) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", std::gmtime(&now));
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    std::fprintf(json,
                 "{\n  \"context\": {\"date\": \"%s\", \"host_name\": \"32-bit Windows DLL under Wine\", "
                 "\"num_cpus\": %lu, \"repetitions\": %d, \"library_object\": \"%s\"},\n  \"benchmarks\": [\n",
                 date, static_cast<unsigned long>(system.dwNumberOfProcessors), repetitions, object);
    for (size_t k = 0; k < r.size(); ++k)
        std::fprintf(json,
                     "    {\"run_name\": \"%s/%s/%u\", \"aggregate_name\": \"median\", "
                     "\"real_time\": %.4f, \"time_unit\": \"ns\"}%s\n",
                     r[k].op.c_str(), r[k].who.c_str(), static_cast<unsigned>(kInputs), r[k].median,
                     k + 1 < r.size() ? "," : "");
    std::fprintf(json, "  ]\n}\n");
    std::fclose(json);
    return 0;
}
