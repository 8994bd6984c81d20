#pragma once
// What a driver plug-in's instance class must provide for TDriverExports to build the fifteen
// exports over it. The compiler checks a new plug-in against it.
//
// Threads: an instance is used by one host thread at a time (transport calls on the
// communication thread, settings calls on the user-interface thread), except ConnectionID, which
// any thread may call while another connects (TConnectionName).

#include <concepts>
#include <cstdint>
#include <string>

template <class T>
concept DriverInstance = requires(T& AInstance, const T& AConstInstance, const uint8_t* AData,
                                  const uint8_t*& AReceived, int32_t ACount, const char* AXmlProps,
                                  const char*& ASavedProps, uint32_t AAppHandle, const std::string& ALocalization) {
    // ADefaultInstance: the instance whose settings a new one copies; nullptr makes it the
    // library's default instance, which starts from the built-in defaults.
    requires std::constructible_from<T, const T*>;
    { AInstance.Connect() } -> std::same_as<bool>;
    { AInstance.Disconnect() } -> std::same_as<bool>;
    { AConstInstance.ConnectionStatus() } -> std::same_as<bool>;
    // A copy: the identifier changes on connect and disconnect while other threads read it.
    { AConstInstance.ConnectionID() } -> std::same_as<std::u16string>;
    { AInstance.DataSend(AData, ACount) } -> std::same_as<bool>;
    // On success AReceived points at exactly ACount bytes owned by the instance, valid until its
    // next DataSend or DataReceive; nullptr on failure.
    { AInstance.DataReceive(AReceived, ACount) } -> std::same_as<bool>;
    // The settings document (8-bit text); a saved document is owned by the instance.
    { AInstance.PropLoad(AXmlProps) } -> std::same_as<bool>;
    { AInstance.PropSave(ASavedProps) } -> std::same_as<bool>;
    // The modal settings dialog; ALocalization is the library-wide 8-bit localization text.
    // False without a running Qt application.
    { AInstance.PropConfig(AAppHandle, ALocalization) } -> std::same_as<bool>;
};
