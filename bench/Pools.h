// The Linux benchmark's timing loop and its registry of contenders, over the
// shared inputs (Inputs.h).
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Inputs.h"

namespace kbench {

// body(i) computes one result from the operands at i and stores it at out[i].
template <class Body>
void Walk(benchmark::State& state, size_t n, Body body) {
    size_t i = 0;
    for (auto _ : state) {
        body(i);
        i = (i + 1) & (n - 1);
    }
    benchmark::ClobberMemory();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// "Operation/contender/n"
inline std::string Name(const char* op, const char* who, size_t n) {
    return std::string(op) + "/" + who + "/" + std::to_string(n);
}

// Collected first, then handed to Google Benchmark grouped by operation and
// working set, so that the contenders of one comparison run side by side.
struct Entry {
    std::string op, who;
    size_t n;
    std::function<void(benchmark::State&, size_t)> fn;
};
std::vector<Entry>& Entries();

template <class Fn>
void Register(const std::string& op, const char* who, Fn fn) {
    for (size_t n : {kSmall, kLarge}) Entries().push_back({op, who, n, fn});
}

// A peer's operation: body(pool, i, j, k, l) reads operands i, j, k, l and
// stores its result at index i of the pool's output.
template <class T, class Body>
void Peer(const std::string& op, const char* who, Body body) {
    Register(op, who, [body](benchmark::State& state, size_t n) {
        Pool<T>& p = SharedPools().Of(T{});
        Walk(state, n, [&](size_t i) {
            body(p, i, Operand(i, 1, n), Operand(i, 2, n), Operand(i, 3, n));
        });
    });
}

template <class T>
const char* Suffix() {
    return KPrecision<T>::kSuffix;
}

// Peers: registered by their own translation units.
void RegisterGlm(const char* who);
void RegisterGlmSimd(const char* who);
void RegisterEigen(const char* who);
// The stream forms through the library's stream interface (Streams.cpp).
void RegisterStreams(KX::MATH::KMatrixStream* stream);
// The float trig kernel against the C runtime (bench/TrigKernel.cpp).
void RegisterTrigKernel();

}  // namespace kbench
