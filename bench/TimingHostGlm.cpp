// GLM's loops (GlmLoops.h) for the Windows timing host, compiled twice: plain
// ("glm") and with GLM's intrinsics ("glm-simd"). Each walks the working set
// as the Linux benchmark's peers do, inline, one element per step.
#include "GlmLoops.h"
#include "TimingHost.h"

#if defined(KBENCH_GLM_SIMD)
#  define KBENCH_GLM_ADD AddGlmSimdLoops
#else
#  define KBENCH_GLM_ADD AddGlmLoops
#endif

namespace kbench {
namespace {

// The clock is read through a call into the system, after the last step's
// results are stored: the compiler can neither leave the stores out nor move
// them past it.
template <class T, class Body>
double TimeLoop(long steps, Body body) {
    Pool<T>& pool = SharedPools().Of(T{});
    size_t i = 0;
    const double start = Seconds();
    for (long k = 0; k < steps; ++k) {
        body(pool, i, Operand(i, 1, kSmall), Operand(i, 2, kSmall), Operand(i, 3, kSmall));
        i = (i + 1) & (kSmall - 1);
    }
    const double elapsed = Seconds() - start;
    return elapsed * 1e9 / static_cast<double>(steps);
}

template <class T>
void AddAll(const char* who, std::vector<PeerLoop>& loops) {
    ForEachGlmLoop<T>([who, &loops](const std::string& op, GlmLoopKind kind, auto body) {
        loops.push_back({op, kind == kSameWork ? SameWork(who) : std::string(who),
                         [body](long steps) { return TimeLoop<T>(steps, body); }});
    });
}

}  // namespace

void KBENCH_GLM_ADD(const char* who, std::vector<PeerLoop>& loops) {
    AddAll<float>(who, loops);
    AddAll<double>(who, loops);
}

}  // namespace kbench
