// GLM's loops (GlmLoops.h) as contenders of the Linux benchmark, compiled
// twice: plain ("glm") and with GLM's intrinsics ("glm-simd").
#include "GlmLoops.h"
#include "Pools.h"

#if defined(KBENCH_GLM_SIMD)
#  define KBENCH_GLM_REGISTER RegisterGlmSimd
#else
#  define KBENCH_GLM_REGISTER RegisterGlm
#endif

namespace kbench {
namespace {

template <class T>
void RegisterAll(const char* who) {
    ForEachGlmLoop<T>([who](const std::string& op, GlmLoopKind kind, auto body) {
        Peer<T>(op, kind == kSameWork ? SameWork(who).c_str() : who, body);
    });
}

}  // namespace

void KBENCH_GLM_REGISTER(const char* who) {
    RegisterAll<float>(who);
    RegisterAll<double>(who);
}

}  // namespace kbench
