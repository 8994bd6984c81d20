#pragma once
// The output priority rule checked before a configuration is written: on each phase the used
// priorities must be exactly "first" .. "k-th", each once; priority 0 means the output is not
// used. Values beyond the ranges count as the last priority / phase. When the regulator works on the sum of the phases, all outputs count as one phase.

#include <array>

inline constexpr int OutputCount = 4;

struct TOutputPriority {
    int Priority = 0; // 0 not used, 1..4 first to fourth
    int Phase = 0;    // 0 L1, 1 L2, 2 L3
};

bool CheckPriorities(const std::array<TOutputPriority, OutputCount>& AOutputs, bool ASumAllPhases);
