#pragma once
// A Lumen protocol object talking through the scripted driver plug-in, loaded by path, with the
// errors and progress events it raises collected for inspection.

#include "ComDriver.h"
#include "ProtoLumen.h"
#include "ScriptedDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// "F1 10 00" -> {0xF1, 0x10, 0x00}
TDynBytes Hex(const std::string& AText);
// A read reply: 0xB1, the data and the check over both (two filler bytes with crcNone).
TDynBytes ReadReply(TComProtoLumenCRCType AType, const TDynBytes& AData);

struct TLoggedError {
    TKLogType Code;
    std::string Text;
};

struct TLoggedProgress {
    std::string ID;
    TProgressEventType Code;
    int Value;
    std::string Text;
};

class ProtoLumenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Replaces the driver object (after changing the plug-in's flags, which are read at load) and
    // connects the protocol through it.
    void LoadDriver();

    TScriptedDriver FScript;
    std::unique_ptr<TComDriver> FDriver;
    std::unique_ptr<TComProtoLumen> FProto;
    std::vector<TLoggedError> FErrors;
    std::vector<TLoggedProgress> FProgress;
};
