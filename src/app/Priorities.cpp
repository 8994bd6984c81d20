/*
 * For each phase, counts the used outputs at each priority. A phase passes when no priority occurs
 * twice and the used priorities form 1..k without a hole. Example: {1, 2} passes, while {1, 3} and
 * {2} fail. With ASumAllPhases every output counts as phase 0, and phases 1 and 2 see none.
 */
#include "Priorities.h"

#include <algorithm>

bool CheckPriorities(const std::array<TOutputPriority, OutputCount>& AOutputs, bool ASumAllPhases) {
    for (int phase = 0; phase < 3; ++phase) {
        int counts[5] = {};
        for (const TOutputPriority& o : AOutputs) {
            // Values beyond the combos' ranges are taken as the window shows them: the last entry.
            const int outputPhase = ASumAllPhases ? 0 : std::clamp(o.Phase, 0, 2);
            const int priority = std::clamp(o.Priority, 0, 4);
            if (outputPhase == phase && priority > 0)
                ++counts[priority];
        }
        bool runEnded = false;
        for (int p = 1; p <= 4; ++p) {
            if (counts[p] > 1)
                return false;
            if (counts[p] == 0)
                runEnded = true;
            else if (runEnded)
                return false;
        }
    }
    return true;
}
