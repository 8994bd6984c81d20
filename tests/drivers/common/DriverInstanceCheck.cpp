// Compile-time cases of the driver instance contract: the build fails if the concept lets one of
// the broken instances through, or turns the complete one away.

#include <cstdint>
#include <string>

#include "DriverInstance.h"

namespace {

struct TComplete {
    explicit TComplete(const TComplete*) {}
    bool Connect() { return true; }
    bool Disconnect() { return true; }
    bool ConnectionStatus() const { return true; }
    std::u16string ConnectionID() const { return FID; }
    bool DataSend(const uint8_t*, int32_t) { return true; }
    bool DataReceive(const uint8_t*&, int32_t) { return true; }
    bool PropLoad(const char*) { return true; }
    bool PropSave(const char*&) { return true; }
    bool PropConfig(uint32_t, const std::string&) { return true; }
    std::u16string FID;
};
static_assert(DriverInstance<TComplete>);

// Each case breaks one requirement of the complete instance.
struct TNoDialog : TComplete {
    using TComplete::TComplete;
    bool PropConfig(uint32_t, const std::string&) = delete;
};
static_assert(!DriverInstance<TNoDialog>);

struct TDefaultConstructedOnly {
    bool Connect();
    bool Disconnect();
    bool ConnectionStatus() const;
    std::u16string ConnectionID() const;
    bool DataSend(const uint8_t*, int32_t);
    bool DataReceive(const uint8_t*&, int32_t);
    bool PropLoad(const char*);
    bool PropSave(const char*&);
    bool PropConfig(uint32_t, const std::string&);
};
static_assert(!DriverInstance<TDefaultConstructedOnly>);

// A reference would let another thread read the identifier while a reconnect rewrites it.
struct TIdByReference : TComplete {
    using TComplete::TComplete;
    const std::u16string& ConnectionID() const { return FID; }
};
static_assert(!DriverInstance<TIdByReference>);

// The status is asked through a const instance.
struct TMutableStatus : TComplete {
    using TComplete::TComplete;
    bool ConnectionStatus() const = delete;
    bool ConnectionStatus() { return true; }
};
static_assert(!DriverInstance<TMutableStatus>);

// Received bytes come back through a reference to the caller's pointer.
struct TReceiveByCopy : TComplete {
    using TComplete::TComplete;
    bool DataReceive(const uint8_t*&, int32_t) = delete;
    bool DataReceive(const uint8_t**, int32_t) { return true; }
};
static_assert(!DriverInstance<TReceiveByCopy>);

struct TIntegerResult : TComplete {
    using TComplete::TComplete;
    int Connect() { return 1; }
};
static_assert(!DriverInstance<TIntegerResult>);

} // namespace
