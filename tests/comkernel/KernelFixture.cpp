/*
 * Simulates a device behind the scripted driver and gives the tests a communication thread wired
 * to it. TMemoryDevice keeps 64 KiB of memory under one mutex and answers each frame the driver
 * hands to its responder, which runs in the worker thread. SetUp loads the driver plug-in,
 * shortens the protocol's error delay and hooks up the responder, and MakeThread binds protocol
 * and driver and records every command and log event. PumpUntil delivers synchronised calls, so
 * events reach those records only while a test pumps, and RunCommand depends on that. TearDown
 * stops the thread before unhooking the responder and restoring the delay.
 */
#include "KernelFixture.h"

#include "Clock.h"
#include "ProtoLumen.h"
#include "ProtoLumenCheck.h"
#include "Synchronize.h"

namespace {
// 0x10000 bytes; a request that reaches past the end gets no reply.
constexpr size_t MemorySize = 0x10000;
// Frames start with the code, a little-endian 16-bit length and this many little-endian address
// bytes, so data begins at offset 6.
constexpr int AddressBytes = 3;

// Appends the 16-bit check low byte first: a check of 0x1234 adds 0x34, then 0x12.
TDynBytes WithCheck(TDynBytes AFrame) {
    const uint16_t w = ProtoLumenCheckOf(crc16Type1, AFrame.data(), AFrame.size());
    AFrame.push_back(uint8_t(w & 0xFF));
    AFrame.push_back(uint8_t(w >> 8));
    return AFrame;
}
} // namespace

// ReadFrame(0x120, 8) gives F1 08 00 20 01 00 followed by the check.
TDynBytes ReadFrame(uint32_t AAddress, uint16_t ALength) {
    return WithCheck({0xF1, uint8_t(ALength & 0xFF), uint8_t(ALength >> 8), uint8_t(AAddress & 0xFF),
                      uint8_t((AAddress >> 8) & 0xFF), uint8_t((AAddress >> 16) & 0xFF)});
}

// Zero-filled, so bytes never written read 0, which the unclosed-write test relies on.
TMemoryDevice::TMemoryDevice() : FMemory(MemorySize, 0) {}

TScriptedDriver::TResponder TMemoryDevice::Responder() {
    // The driver's first argument is ignored, so every driver instance talks to the same memory.
    return [this](uint32_t, const TDynBytes& AFrame) { return Respond(AFrame); };
}

void TMemoryDevice::SetByte(uint32_t AAddress, uint8_t AValue) {
    std::lock_guard<std::mutex> lock(FLock);
    // at() throws for addresses of 0x10000 and above.
    FMemory.at(AAddress) = AValue;
}

uint8_t TMemoryDevice::Byte(uint32_t AAddress) const {
    std::lock_guard<std::mutex> lock(FLock);
    return FMemory.at(AAddress);
}

void TMemoryDevice::SetSilent(bool AValue) {
    std::lock_guard<std::mutex> lock(FLock);
    FSilent = AValue;
}

void TMemoryDevice::FailWritesAt(uint32_t AAddress) {
    std::lock_guard<std::mutex> lock(FLock);
    FFailWrites.insert(AAddress);
}

void TMemoryDevice::CountReadsAt(uint32_t AAddress) {
    std::lock_guard<std::mutex> lock(FLock);
    FCounted.insert(AAddress);
}

TDynBytes TMemoryDevice::Respond(const TDynBytes& AFrame) {
    std::lock_guard<std::mutex> lock(FLock);
    // Silence and empty frames both yield an empty reply.
    if (FSilent || AFrame.empty())
        return {};
    const uint8_t code = AFrame[0];
    // This code is answered before the length checks, so even a short frame with it gets a reply.
    if (code == 0xF7)
        return {0xB7};
    if (AFrame.size() < 3 + AddressBytes)
        return {};
    const size_t length = AFrame[1] | (AFrame[2] << 8);
    const uint32_t address = AFrame[3] | (AFrame[4] << 8) | (AFrame[5] << 16);
    if (address + length > FMemory.size())
        return {};
    // The reply copies the bytes before counted addresses are incremented, so the first reading of
    // a counted byte is 0. Unlike write replies, this reply carries a check.
    if (code == 0xF1) {
        TDynBytes reply{0xB1};
        reply.insert(reply.end(), FMemory.begin() + address, FMemory.begin() + address + length);
        for (uint32_t counted : FCounted)
            if (counted >= address && counted < address + length)
                ++FMemory[counted];
        return WithCheck(reply);
    }
    if (code == 0xF2) {
        if (AFrame.size() < 3 + AddressBytes + length)
            return {};
        // The data is stored before the failure check, so a write to a failing address still
        // changes memory and only its reply is withheld.
        std::copy(AFrame.begin() + 3 + AddressBytes, AFrame.begin() + 3 + AddressBytes + length,
                  FMemory.begin() + address);
        if (FFailWrites.count(address))
            return {};
        return {0xB2, 0, 0};
    }
    if (code == 0xFE) {
        if (AFrame.size() < 3 + AddressBytes + length)
            return {};
        std::copy(AFrame.begin() + 3 + AddressBytes, AFrame.begin() + 3 + AddressBytes + length,
                  FMemory.begin() + address);
        return {0xBE};
    }
    return {};
}

void TKernelTest::SetUp() {
    // Marks the test's thread as the main thread, on which events arrive while it pumps.
    SetMainThread();
    ASSERT_TRUE(FScript.Loaded());
    // Unusable replies pause the worker; keep that short here.
    FSavedErrorDelay = DefaultProtoLumen().ErrorDelay();
    DefaultProtoLumen().SetErrorDelay(1);
    FDriver = CreatePlugin<TComDriver>(TScriptedDriver::Path());
    ASSERT_TRUE(FDriver->Loaded());
    FScript.SetResponder(FDevice.Responder());
}

void TKernelTest::TearDown() {
    if (FThread) {
        // Stopped before the responder is cleared, because the responder refers to FDevice.
        FThread->SafeTerminate(2000);
        FThread.reset();
    }
    FScript.SetResponder(nullptr);
    DefaultProtoLumen().SetErrorDelay(FSavedErrorDelay);
}

TComThread& TKernelTest::MakeThread() {
    FThread = std::make_unique<TComThread>("kernel test");
    // Default options, so auto reconnect stays off unless a test sets it.
    FThread->SetOptions(TComOptions());
    FThread->SetOnCommand([this](TComThread*, TComCommandCode ACommand, int32_t ARetCode) {
        FCommands.push_back({ACommand, ARetCode});
    });
    FThread->SetOnError([this](TKLogType ACode, const std::string& AText) { FErrors.push_back({ACode, AText}); });
    FThread->SetProtocol(&FProtocol);
    FThread->SetDriver(FDriver.get());
    return *FThread;
}

bool TKernelTest::PumpUntil(const std::function<bool()>& APredicate, int ALimitMs) {
    const double start = MonotonicMs();
    // Each turn delivers pending synchronised calls, then checks. The final check catches a
    // condition met during the last sleep.
    while (MonotonicMs() - start < ALimitMs) {
        CheckSynchronize();
        if (APredicate())
            return true;
        SleepMs(1);
    }
    return APredicate();
}

TRecordedCommand TKernelTest::RunCommand(TComCommandCode ACommand, const TComVarData& AVarData, uint32_t AAddress,
                                         const TDynBytes& AData) {
    // Completions recorded earlier are skipped, so an earlier run of the same command does not
    // count.
    const size_t before = FCommands.size();
    EXPECT_TRUE(FThread->SetCommand(ACommand, AVarData, AAddress, AData));
    const bool done = PumpUntil([&] {
        for (size_t i = before; i < FCommands.size(); ++i)
            if (FCommands[i].Command == ACommand)
                return true;
        return false;
    });
    EXPECT_TRUE(done) << "command " << int(ACommand) << " never completed";
    for (size_t i = before; i < FCommands.size(); ++i)
        if (FCommands[i].Command == ACommand)
            return FCommands[i];
    // Returned when no completion arrived, after the failed expectation above.
    return {ccNone, -1};
}

int TKernelTest::CountErrors(const std::string& AText) const {
    int count = 0;
    // Counts exact matches over every recorded event, whatever its log type.
    for (const TRecordedError& e : FErrors)
        count += e.Text == AText;
    return count;
}

std::vector<TDynBytes> TKernelTest::FramesWithCode(uint8_t ACode) const {
    std::vector<TDynBytes> frames;
    // Empty frames are skipped before their first byte is read.
    for (TDynBytes& frame : FScript.Frames())
        if (!frame.empty() && frame[0] == ACode)
            frames.push_back(std::move(frame));
    return frames;
}
