// A plug-in that is not a driver and lacks most exports, for the loader's fallbacks. Open hands
// out 7, 8, ...; GetFlags answers for handle 0 and 7 only, with a different reset delay for 7.

#include "IntfDrv.h"

namespace {
int GCalls = 0;
TPluginHandle GNext = 7;
} // namespace

extern "C" {
PLUGIN_EXPORT int OddCalls(void) { return GCalls; }

PLUGIN_EXPORT const char16_t* PLUGIN_CALL GetID(TPluginHandle) {
    ++GCalls;
    return u"0DD0DD00-0000-4000-8000-000000000001";
}

PLUGIN_EXPORT TPluginBool PLUGIN_CALL GetFlags(TPluginHandle AHandle, uint32_t* Flags) {
    ++GCalls;
    if (AHandle == 0)
        *Flags = 2u | PLUGIN_FLAG_HAS_PROPS | PLUGIN_FLAG_RESET_REPLIES | (3u << PLUGIN_RESET_DELAY_SHIFT);
    else if (AHandle == 7)
        *Flags = 2u | (5u << PLUGIN_RESET_DELAY_SHIFT);
    return AHandle == 0 || AHandle == 7;
}

PLUGIN_EXPORT TPluginHandle PLUGIN_CALL Open(void) {
    ++GCalls;
    return GNext++;
}

PLUGIN_EXPORT TPluginBool PLUGIN_CALL Connect(TPluginHandle) {
    ++GCalls;
    return 1;
}
}
