// Every operation of the matrix interface as a host calls it: the library
// loaded at run time, a virtual call, the arguments copied by value. Beside
// it the call floor (the same interface with empty operations, loaded and
// called the same way), the stream forms (Streams.cpp) and, inline, GLM and
// Eigen doing the same work.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>
#include <type_traits>
#include <utility>

#include "EveryOperation.h"
#include "KMatrix.h"
#include "KMatrixLoader.h"
#include "KMatrixProcessor.h"
#include "Pools.h"

namespace kbench {

using KX::KReturn;

Pools& SharedPools() {
    static Pools pools;
    return pools;
}

std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

namespace {

template <class M>
struct Member;
template <class... P>
struct Member<KReturn (KX::MATH::KMatrix::*)(P...) noexcept> {
    using Params = std::tuple<P...>;
    static constexpr size_t kInputs = sizeof...(P) - 1;
    using Out = std::remove_pointer_t<std::tuple_element_t<kInputs, Params>>;
};

// One virtual call per iteration; F is a compile-time member pointer, so the
// call goes through the vtable exactly as a host's would.
template <auto F, size_t... I>
void CallLoop(benchmark::State& state, KX::MATH::KMatrix* object, size_t n,
              std::index_sequence<I...>) {
    using M = Member<decltype(F)>;
    using Out = typename M::Out;
    using T = KScalarOf<Out>;
    Pool<T>& pool = SharedPools().Of(T{});
    Out* out = pool.Out(static_cast<Out*>(nullptr));
    int codes = 0;
    Walk(state, n, [&](size_t i) {
        codes += (object->*F)(
            pool.In(Operand(i, I, n),
                    static_cast<std::decay_t<std::tuple_element_t<I, typename M::Params>>*>(nullptr))...,
            out + i);
    });
    benchmark::DoNotOptimize(codes);
}

template <auto F>
void Call(const std::string& op, const char* who, KX::MATH::KMatrix* object) {
    Register(op, who, [object](benchmark::State& state, size_t n) {
        CallLoop<F>(state, object, n, std::make_index_sequence<Member<decltype(F)>::kInputs>{});
    });
}

// Registers every operation of both precisions.
struct Registrar {
    const char* who;
    KX::MATH::KMatrix* object;
    template <auto F>
    void Visit(const std::string& op) const { Call<F>(op, who, object); }
};

void RegisterInterface(const char* who, KX::MATH::KMatrix* m) {
    ForEachOperation<float>(Registrar{who, m});
    ForEachOperation<double>(Registrar{who, m});
}

// The library and its object stay for the whole run.
KX::MATH::KMatrix* Load(const char* path) {
    auto* library = new KX::MATH::KMatrixLibrary(path);
    KX::MATH::KMatrixPtr object = library->Create();
    if (!object) {
        std::fprintf(stderr, "%s\n", library->Error().c_str());
        std::exit(2);
    }
    return object.detach();
}

}  // namespace
}  // namespace kbench

int main(int argc, char** argv) {
    using namespace kbench;
    FillPools(kLarge);

    // KMATRIX_LIBRARY times another build of the library (the dev preset's, say).
    const char* other = std::getenv("KMATRIX_LIBRARY");
    KX::MATH::KMatrix* library = Load(other && *other ? other : KMATRIX_LIBRARY_PATH);
    RegisterInterface("library", library);
    void* stream = nullptr;
    if (library->QueryInterfaceById(KX::kIdMatrixStream, &stream) != KX::SUCCESS) return 2;
    RegisterStreams(static_cast<KX::MATH::KMatrixStream*>(stream));
    RegisterInterface("floor", Load(KMATRIX_FLOOR_PATH));
    RegisterGlm("glm");
    RegisterGlmSimd("glm-simd");
    RegisterEigen("eigen");
    RegisterTrigKernel();

    // Interface order of operations, then working set, then contender.
    std::map<std::string, size_t> order;
    for (const Entry& e : Entries()) order.emplace(e.op, order.size());
    std::stable_sort(Entries().begin(), Entries().end(), [&](const Entry& a, const Entry& b) {
        return std::make_pair(order[a.op], a.n) < std::make_pair(order[b.op], b.n);
    });
    for (const Entry& e : Entries()) {
        auto fn = e.fn;
        const size_t n = e.n;
        benchmark::RegisterBenchmark(Name(e.op.c_str(), e.who.c_str(), n).c_str(),
                                     [fn, n](benchmark::State& state) { fn(state, n); })
            ->Unit(benchmark::kNanosecond);
    }

    // Which object the factory constructs here (the same test it makes);
    // its results are the same bits either way, only the times differ.
    benchmark::AddCustomContext("library_object", KX::MATH::FactoryChoosesAvx() ? "AVX" : "SSE2");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
