#pragma once
// A communication thread driven against the scripted driver plug-in, with a small simulated
// device memory answering Lumen frames (default settings: crc16Type1, three address bytes).
// Events arrive on the test's (main) thread while it pumps synchronised calls.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ComDriver.h"
#include "ComProtocol.h"
#include "ComThread.h"
#include "ScriptedDriver.h"

// Device memory behind the scripted driver; it also accepts boot mode, reset and downloads.
// The responder runs in the worker thread.
class TMemoryDevice {
public:
    TMemoryDevice();
    TScriptedDriver::TResponder Responder();

    void SetByte(uint32_t AAddress, uint8_t AValue);
    uint8_t Byte(uint32_t AAddress) const;
    // No reply at all to any request.
    void SetSilent(bool AValue);
    // Writes that start at AAddress are stored but never answered.
    void FailWritesAt(uint32_t AAddress);
    // The byte at AAddress counts the reads that covered it.
    void CountReadsAt(uint32_t AAddress);

private:
    TDynBytes Respond(const TDynBytes& AFrame);

    mutable std::mutex FLock; // guards every member below
    TDynBytes FMemory;
    bool FSilent = false;
    std::set<uint32_t> FFailWrites;
    std::set<uint32_t> FCounted;
};

struct TRecordedError {
    TKLogType Code;
    std::string Text;
};

struct TRecordedCommand {
    TComCommandCode Command;
    int32_t RetCode;
};

class TKernelTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A thread bound to the built-in protocol and the scripted driver, events recorded.
    TComThread& MakeThread();
    // Runs synchronised calls until APredicate holds; false when it never did (a safety net
    // against hanging, not a timing requirement).
    bool PumpUntil(const std::function<bool()>& APredicate, int ALimitMs = 10000);
    // Queues ACommand and pumps until its completion event arrived.
    TRecordedCommand RunCommand(TComCommandCode ACommand, const TComVarData& AVarData = 1, uint32_t AAddress = 0,
                                const TDynBytes& AData = TDynBytes());
    int CountErrors(const std::string& AText) const;
    // Frames sent to the device that start with ACode.
    std::vector<TDynBytes> FramesWithCode(uint8_t ACode) const;

    TScriptedDriver FScript;
    std::unique_ptr<TComDriver> FDriver;
    TComProtocol FProtocol;
    TMemoryDevice FDevice;
    std::vector<TRecordedCommand> FCommands;
    std::vector<TRecordedError> FErrors;
    std::unique_ptr<TComThread> FThread;

private:
    int32_t FSavedErrorDelay = 0;
};

// A read request as the protocol sends it with default settings.
TDynBytes ReadFrame(uint32_t AAddress, uint16_t ALength);
