/*
 * Supplies byte helpers and the fixture bodies. Hex turns spaced hex text into bytes, and
 * ReadReply builds the device's answer to a read. SetUp, LoadDriver and TearDown create and
 * release the protocol object and the driver. They always release the object before the driver it
 * holds.
 */
#include "ProtoLumenFixture.h"

#include <sstream>

TDynBytes Hex(const std::string& AText) {
    TDynBytes bytes;
    std::istringstream in(AText);
    std::string token;
    // std::stoul throws on a token that is not hex.
    while (in >> token)
        bytes.push_back(uint8_t(std::stoul(token, nullptr, 16)));
    return bytes;
}

TDynBytes ReadReply(TComProtoLumenCRCType AType, const TDynBytes& AData) {
    TDynBytes reply{0xB1};
    reply.insert(reply.end(), AData.begin(), AData.end());
    if (AType == crcNone) {
        reply.insert(reply.end(), {0xEE, 0xEE});
        return reply;
    }
    // The check covers the 0xB1 code and the data and is appended low byte first, so a word of
    // 0x31C3 adds C3 then 31.
    uint16_t check = ProtoLumenCheckOf(AType, reply.data(), reply.size());
    reply.push_back(uint8_t(check & 0xFF));
    reply.push_back(uint8_t(check >> 8));
    return reply;
}

void ProtoLumenTest::SetUp() {
    ASSERT_TRUE(FScript.Loaded());
    LoadDriver();
}

void ProtoLumenTest::TearDown() {
    // The protocol object is released first because it holds the driver.
    FProto.reset();
    FDriver.reset();
}

void ProtoLumenTest::LoadDriver() {
    // The old object must be gone before FDriver is replaced, for the same reason.
    FProto.reset();
    FDriver = CreatePlugin<TComDriver>(TScriptedDriver::Path());
    ASSERT_TRUE(FDriver->Loaded());
    FProto = std::make_unique<TComProtoLumen>(true);
    // A zero delay means failing exchanges do not sleep unless a test sets a delay.
    FProto->SetErrorDelay(0);
    FProto->OnError = [this](TKLogType ACode, const std::string& AText) { FErrors.push_back({ACode, AText}); };
    FProto->OnProgress = [this](const std::string& AID, TProgressEventType ACode, int AValue,
                                const std::string& AText) { FProgress.push_back({AID, ACode, AValue, AText}); };
    FProto->SetDriver(FDriver.get());
    ASSERT_TRUE(FProto->Connect());
}
