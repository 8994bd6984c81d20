/*
 * Loads the FTDI vendor library at run time and fills the TFtdiApi function pointers by export
 * name. Unload frees the library and resets the whole struct, so TCom tests each pointer before
 * every call. When the library cannot be loaded, Load returns false and leaves the pointers as
 * they were.
 */
#include "FtdiApi.h"

namespace {
template <class TFunc>
void Resolve(TLibHandle AModule, TFunc& AFunc, const char* AName) {
    AFunc = reinterpret_cast<TFunc>(LibSymbol(AModule, AName));
}
} // namespace

bool TFtdiApi::Load() {
    // ftd2xx.dll on Windows (file names there ignore case), libftd2xx.so elsewhere.
    FModule = LoadLib(LibFileName("ftd2xx"));
    if (!FModule)
        return false;
    Resolve(FModule, CreateDeviceInfoList, "FT_CreateDeviceInfoList");
    Resolve(FModule, GetDeviceInfoList, "FT_GetDeviceInfoList");
    Resolve(FModule, Open, "FT_Open");
    Resolve(FModule, Close, "FT_Close");
    Resolve(FModule, Read, "FT_Read");
    Resolve(FModule, Write, "FT_Write");
    Resolve(FModule, SetBaudRate, "FT_SetBaudRate");
    Resolve(FModule, SetDataCharacteristics, "FT_SetDataCharacteristics");
    Resolve(FModule, SetFlowControl, "FT_SetFlowControl");
    Resolve(FModule, SetTimeouts, "FT_SetTimeouts");
    Resolve(FModule, Purge, "FT_Purge");
    Resolve(FModule, GetQueueStatus, "FT_GetQueueStatus");
    Resolve(FModule, SetLatencyTimer, "FT_SetLatencyTimer");
    // Returns true once the library is loaded, even if some entry points did not resolve.
    return true;
}

void TFtdiApi::Unload() {
    // Assigning a fresh TFtdiApi after freeing nulls FModule and every function pointer, so none
    // points into the unloaded library and a second Unload does nothing.
    if (FModule)
        FreeLib(FModule);
    *this = TFtdiApi();
}
