// What the Windows timing host's files share: its clock and the peers' loops
// it times beside the DLL.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kbench {

// Seconds since some fixed moment, from the performance counter.
double Seconds();

// A peer's inline loop over the working set: nsPerStep(steps) runs it for
// that many elements and gives the time of one.
struct PeerLoop {
    std::string op, who;
    std::function<double(long)> nsPerStep;
};

// GLM's loops (GlmLoops.h), compiled plain and with GLM's intrinsics
// (TimingHostGlm.cpp, twice).
void AddGlmLoops(const char* who, std::vector<PeerLoop>& loops);
void AddGlmSimdLoops(const char* who, std::vector<PeerLoop>& loops);

}  // namespace kbench
