#pragma once
// The fifteen exports of a driver plug-in over an instance class T (DriverInstance.h), shared by
// every driver library. A library defines its exports with DEFINE_DRIVER_EXPORTS in exactly one
// source file.
//
// Threads: see InstanceRegistry.h; the localization text is written by LocalizationLoad and read
// by PropConfig, both on the host's user-interface thread. ConnectionID may come from any thread
// at any time.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "DriverInstance.h"
#include "ExportGuard.h"
#include "InstanceRegistry.h"
#include "IntfDrv.h"

// The flags both serial-line drivers report: kind 1 (driver), settings dialog, reset replies
// receivable, no exclusive access, 2 s reset delay.
constexpr uint32_t SerialLineDriverFlags =
    PLUGIN_KIND_DRIVER | PLUGIN_FLAG_HAS_PROPS | PLUGIN_FLAG_RESET_REPLIES | (2u << PLUGIN_RESET_DELAY_SHIFT);

template <DriverInstance T>
class TDriverExports {
public:
    static TPluginHandle Open() {
        return GuardExport<TPluginHandle>(0, [] {
            TLibrary& library = Library();
            std::unique_ptr<T> instance =
                library.Instances.WithDefault([](T& ADefault) { return std::make_unique<T>(&ADefault); });
            return library.Instances.Add(std::move(instance));
        });
    }

    static TPluginBool Close(TPluginHandle AHandle) {
        return GuardExport<TPluginBool>(0, [&] { return Result(Library().Instances.Remove(AHandle) != nullptr); });
    }

    static TPluginBool Connect(TPluginHandle AHandle) {
        return OnInstance(AHandle, [](T& AInstance) { return AInstance.Connect(); });
    }

    static TPluginBool ConnectionStatus(TPluginHandle AHandle) {
        return OnInstance(AHandle, [](T& AInstance) { return AInstance.ConnectionStatus(); });
    }

    // The text is the calling thread's own copy, valid until that thread's next ConnectionID call
    // into this library: the window reads it while the communication thread reconnects, which
    // rewrites the instance's identifier. A plain array, because a thread-local object with a
    // destructor would keep the library loaded (and its devices open) after the host unloads it;
    // a longer identifier is cut at a whole character.
    static const char16_t* ConnectionID(TPluginHandle AHandle) {
        return GuardExport<const char16_t*>(EmptyText, [&]() -> const char16_t* {
            T* instance = Library().Instances.Find(AHandle);
            if (!instance)
                return EmptyText;
            thread_local char16_t text[MaxConnectionID + 1];
            const std::u16string id = instance->ConnectionID();
            size_t length = std::min(id.size(), MaxConnectionID);
            if (length < id.size() && length > 0 && id[length - 1] >= 0xD800 && id[length - 1] <= 0xDBFF)
                --length; // no lone half of a surrogate pair
            id.copy(text, length);
            text[length] = 0;
            return text;
        });
    }

    static TPluginBool DataSend(TPluginHandle AHandle, const void* AData, int32_t ACount) {
        return OnInstance(AHandle, [&](T& AInstance) {
            return AInstance.DataSend(static_cast<const uint8_t*>(AData), ACount);
        });
    }

    static TPluginBool DataReceive(TPluginHandle AHandle, const void** AData, int32_t ACount) {
        if (!AData)
            return 0;
        *AData = nullptr;
        return OnInstance(AHandle, [&](T& AInstance) {
            const uint8_t* data = nullptr;
            const bool result = AInstance.DataReceive(data, ACount);
            *AData = data;
            return result;
        });
    }

    static TPluginBool Disconnect(TPluginHandle AHandle) {
        return OnInstance(AHandle, [](T& AInstance) { return AInstance.Disconnect(); });
    }

    static TPluginBool GetFlags(uint32_t AFlags, uint32_t* Flags) {
        if (!Flags)
            return 0;
        *Flags = AFlags;
        return 1;
    }

    static TPluginBool LocalizationLoad(const char* AXmlLocalization) {
        if (!AXmlLocalization)
            return 0;
        return GuardExport<TPluginBool>(0, [&] {
            Library().Localization = AXmlLocalization;
            return Result(true);
        });
    }

    static TPluginBool PropLoad(TPluginHandle AHandle, const char* AXmlProps) {
        return OnInstanceOrDefault(AHandle, [&](T& AInstance) { return AInstance.PropLoad(AXmlProps); });
    }

    static TPluginBool PropSave(TPluginHandle AHandle, const char** AXmlProps) {
        if (!AXmlProps)
            return 0;
        return OnInstanceOrDefault(AHandle, [&](T& AInstance) { return AInstance.PropSave(*AXmlProps); });
    }

    // The dialog on the default instance runs without its lock (a modal dialog must not hold up
    // a thread's connect); the host offers it only while no thread is connecting.
    static TPluginBool PropConfig(TPluginHandle AHandle, uint32_t AAppHandle) {
        return GuardExport<TPluginBool>(0, [&] {
            T* instance = AHandle == 0 ? &Library().Instances.Default() : Library().Instances.Find(AHandle);
            return Result(instance && instance->PropConfig(AAppHandle, Library().Localization));
        });
    }

    // Creates the library state; called when the library is loaded so that the default instance
    // exists before the first export runs.
    static void Initialize() {
        GuardExport(false, [] {
            Library();
            return true;
        });
    }

private:
    struct TLibrary {
        TInstanceRegistry<T> Instances{std::make_unique<T>(nullptr)};
        std::string Localization;
    };

    // Destroyed when the library is unloaded, which also closes the devices of instances the
    // host did not close.
    static TLibrary& Library() {
        static TLibrary library;
        return library;
    }

    static constexpr char16_t EmptyText[] = u"";
    static constexpr size_t MaxConnectionID = 511;

    static TPluginBool Result(bool AValue) { return AValue ? 1 : 0; }

    // Runs ABody on the live instance named by AHandle; failure value for any other handle.
    template <class TBody>
    static TPluginBool OnInstance(TPluginHandle AHandle, TBody&& ABody) {
        return GuardExport<TPluginBool>(0, [&] {
            T* instance = Library().Instances.Find(AHandle);
            return Result(instance && ABody(*instance));
        });
    }

    // Like OnInstance, with handle 0 naming the default instance (used under its lock).
    template <class TBody>
    static TPluginBool OnInstanceOrDefault(TPluginHandle AHandle, TBody&& ABody) {
        if (AHandle != 0)
            return OnInstance(AHandle, std::forward<TBody>(ABody));
        return GuardExport<TPluginBool>(
            0, [&] { return Library().Instances.WithDefault([&](T& AInstance) { return Result(ABody(AInstance)); }); });
    }
};

// The exported C functions of a driver library whose instances are of class TInstance.
// AID and ADescription are UTF-16 literals; AFlags is the flags word GetFlags reports.
#define DEFINE_DRIVER_EXPORTS(TInstance, AID, ADescription, AFlags)                                                 \
    namespace {                                                                                                     \
    using TExports = TDriverExports<TInstance>;                                                                     \
    /* runs while the library is being loaded, on every compiler */                                              \
    [[maybe_unused]] const bool GLibraryLoaded = (TExports::Initialize(), true);                                    \
    }                                                                                                               \
    extern "C" {                                                                                                    \
    PLUGIN_EXPORT TPluginHandle PLUGIN_CALL Open(void) { return TExports::Open(); }                                 \
    PLUGIN_EXPORT TPluginBool PLUGIN_CALL Close(TPluginHandle AHandle) { return TExports::Close(AHandle); }         \
    PLUGIN_EXPORT TPluginBool PLUGIN_CALL Connect(TPluginHandle AHandle) { return TExports::Connect(AHandle); }     \
    PLUGIN_EXPORT TPluginBool PLUGIN_CALL ConnectionStatus(TPluginHandle AHandle) {                                 \
        return TExports::ConnectionStatus(AHandle);                                                                 \
    }                                                                                                               \
    PLUGIN_EXPORT const char16_t* PLUGIN_CALL ConnectionID(TPluginHandle AHandle) {                                 \
        return TExports::ConnectionID(AHandle);                                                                     \
    }                                                                                                               \
    PLUGIN_EXPORT TPluginBool PLUGIN_CALL DataSend(TPluginHandle AHandle, const void* AData, int32_t ACount) {      \
        return TExports::DataSend(AHandle, AData, ACount);                                                          \
    }                                                                                                               \
    PLUGIN_EXPORT TPluginBool PLUGIN_CALL DataReceive(TPluginHandle AHandle, const void** AData, int32_t ACount) {  \
        return TExports::DataReceive(AHandle, AData, ACount);                                                       \
    }                                                                                                               \
    PLUGIN_EXPORT TPluginBool PLUGIN_CALL Disconnect(TPluginHandle AHandle) { return TExports::Disconnect(AHandle); } \
    PLUGIN_EXPORT const char16_t* PLUGIN_CALL GetDescription(TPluginHandle) { return ADescription; }                \
    PLUGIN_EXPORT TPluginBool PLUGIN_CALL GetFlags(TPluginHandle, uint32_t* Flags) {                                \
        return TExports::GetFlags(AFlags, Flags);                                                                   \
    }                                                                                                               \
    PLUGIN_EXPORT const char16_t* PLUGIN_CALL GetID(TPluginHandle) { return AID; }                                  \
    PLUGIN_EXPORT TPluginBool PLUGIN_CALL LocalizationLoad(TPluginHandle, const char* AXmlLocalization) {           \
        return TExports::LocalizationLoad(AXmlLocalization);                                                        \
    }                                                                                                               \
    PLUGIN_EXPORT TPluginBool PLUGIN_CALL PropLoad(TPluginHandle AHandle, const char* AXmlPropsUTF8) {              \
        return TExports::PropLoad(AHandle, AXmlPropsUTF8);                                                          \
    }                                                                                                               \
    PLUGIN_EXPORT TPluginBool PLUGIN_CALL PropSave(TPluginHandle AHandle, const char** AXmlPropsUTF8) {             \
        return TExports::PropSave(AHandle, AXmlPropsUTF8);                                                          \
    }                                                                                                               \
    PLUGIN_EXPORT TPluginBool PLUGIN_CALL PropConfig(TPluginHandle AHandle, uint32_t AAppHandle) {                  \
        return TExports::PropConfig(AHandle, AAppHandle);                                                           \
    }                                                                                                               \
    }
