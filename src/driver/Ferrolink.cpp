// The driver's exports: the general plug-in set and the driver set. Every handle goes through the
// instance registry first; every body runs guarded so that nothing escapes into the host.

#include <string>

#include "Com.h"
#include "ExportGuard.h"
#include "InstanceRegistry.h"
#include "IntfDrv.h"

namespace {
constexpr char16_t DriverID[] = u"8E9B1C5B-FA27-4CF0-B48D-AB8FE37F594B";
constexpr char16_t DriverDescription[] = u"FTDI USB port driver";
constexpr char16_t EmptyText[] = u"";
// Kind 1 (driver), settings dialog, reset replies receivable, no exclusive access, 2 s reset delay.
constexpr uint32_t DriverFlags = PLUGIN_KIND_DRIVER | PLUGIN_FLAG_HAS_PROPS | PLUGIN_FLAG_RESET_REPLIES |
                                 (2u << PLUGIN_RESET_DELAY_SHIFT);

struct TLibrary {
    TInstanceRegistry<TCom> Instances{std::make_unique<TCom>(nullptr)};
    // Written by LocalizationLoad, read by PropConfig; both on the host's user-interface thread.
    std::string Localization;
};

// Created when the library is loaded (see below) and destroyed when it is unloaded, which also
// closes the devices of instances the host did not close.
TLibrary& Library() {
    static TLibrary library;
    return library;
}

__attribute__((constructor)) void LoadLibraryState() {
    GuardExport(false, [] {
        Library();
        return true;
    });
}

TPluginBool Result(bool AValue) { return AValue ? 1 : 0; }

// Runs ABody on the live instance named by AHandle; failure value for any other handle.
template <class TBody>
TPluginBool OnInstance(TPluginHandle AHandle, TBody&& ABody) {
    return GuardExport<TPluginBool>(0, [&] {
        TCom* com = Library().Instances.Find(AHandle);
        return Result(com && ABody(*com));
    });
}

// Like OnInstance, with handle 0 naming the default instance.
template <class TBody>
TPluginBool OnInstanceOrDefault(TPluginHandle AHandle, TBody&& ABody) {
    return GuardExport<TPluginBool>(0, [&] {
        TCom* com = Library().Instances.FindOrDefault(AHandle);
        return Result(com && ABody(*com));
    });
}
} // namespace

extern "C" {

PLUGIN_EXPORT TPluginHandle PLUGIN_CALL Open(void) {
    return GuardExport<TPluginHandle>(0, [] {
        TLibrary& library = Library();
        return library.Instances.Add(std::make_unique<TCom>(&library.Instances.Default()));
    });
}

PLUGIN_EXPORT TPluginBool PLUGIN_CALL Close(TPluginHandle AHandle) {
    return GuardExport<TPluginBool>(0, [&] { return Result(Library().Instances.Remove(AHandle) != nullptr); });
}

PLUGIN_EXPORT TPluginBool PLUGIN_CALL Connect(TPluginHandle AHandle) {
    return OnInstance(AHandle, [](TCom& ACom) { return ACom.Connect(); });
}

PLUGIN_EXPORT TPluginBool PLUGIN_CALL ConnectionStatus(TPluginHandle AHandle) {
    return OnInstance(AHandle, [](TCom& ACom) { return ACom.ConnectionStatus(); });
}

PLUGIN_EXPORT const char16_t* PLUGIN_CALL ConnectionID(TPluginHandle AHandle) {
    return GuardExport<const char16_t*>(EmptyText, [&] {
        TCom* com = Library().Instances.Find(AHandle);
        return com ? com->ConnectionID().c_str() : EmptyText;
    });
}

PLUGIN_EXPORT TPluginBool PLUGIN_CALL DataSend(TPluginHandle AHandle, const void* AData, int32_t ACount) {
    return OnInstance(AHandle,
                      [&](TCom& ACom) { return ACom.DataSend(static_cast<const uint8_t*>(AData), ACount); });
}

PLUGIN_EXPORT TPluginBool PLUGIN_CALL DataReceive(TPluginHandle AHandle, const void** AData, int32_t ACount) {
    if (!AData)
        return 0;
    *AData = nullptr;
    return OnInstance(AHandle, [&](TCom& ACom) {
        const uint8_t* data = nullptr;
        const bool result = ACom.DataReceive(data, ACount);
        *AData = data;
        return result;
    });
}

PLUGIN_EXPORT TPluginBool PLUGIN_CALL Disconnect(TPluginHandle AHandle) {
    return OnInstance(AHandle, [](TCom& ACom) { return ACom.Disconnect(); });
}

PLUGIN_EXPORT const char16_t* PLUGIN_CALL GetDescription(TPluginHandle) { return DriverDescription; }

PLUGIN_EXPORT TPluginBool PLUGIN_CALL GetFlags(TPluginHandle, uint32_t* Flags) {
    if (!Flags)
        return 0;
    *Flags = DriverFlags;
    return 1;
}

PLUGIN_EXPORT const char16_t* PLUGIN_CALL GetID(TPluginHandle) { return DriverID; }

PLUGIN_EXPORT TPluginBool PLUGIN_CALL LocalizationLoad(TPluginHandle, const char* AXmlLocalization) {
    if (!AXmlLocalization)
        return 0;
    return GuardExport<TPluginBool>(0, [&] {
        Library().Localization = AXmlLocalization;
        return Result(true);
    });
}

PLUGIN_EXPORT TPluginBool PLUGIN_CALL PropLoad(TPluginHandle AHandle, const char* AXmlPropsUTF8) {
    return OnInstanceOrDefault(AHandle, [&](TCom& ACom) { return ACom.PropLoad(AXmlPropsUTF8); });
}

PLUGIN_EXPORT TPluginBool PLUGIN_CALL PropSave(TPluginHandle AHandle, const char** AXmlPropsUTF8) {
    if (!AXmlPropsUTF8)
        return 0;
    return OnInstanceOrDefault(AHandle, [&](TCom& ACom) { return ACom.PropSave(*AXmlPropsUTF8); });
}

PLUGIN_EXPORT TPluginBool PLUGIN_CALL PropConfig(TPluginHandle AHandle, uint32_t AAppHandle) {
    return OnInstanceOrDefault(
        AHandle, [&](TCom& ACom) { return ACom.PropConfig(AAppHandle, Library().Localization); });
}

} // extern "C"
