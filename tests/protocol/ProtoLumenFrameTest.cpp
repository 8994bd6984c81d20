// Request frames on the wire, byte for byte, through the scripted driver plug-in.

#include "ProtoLumenFixture.h"

#include <numeric>

namespace {

// Pairs a check variant with the request frame expected on the wire, written as spaced hex for
// Hex.
struct TWorkedExample {
    TComProtoLumenCRCType Type;
    const char* Frame;
};

// Reading 16 bytes at 0x1234 with address range 3 and each check variant.
const TWorkedExample WorkedExamples[] = {
    {crc16Type1, "F1 10 00 34 12 00 32 AC"},
    {crc16Type2, "F1 10 00 34 12 00 99 97"},
    {crcSumModFF, "F1 10 00 34 12 00 47 00"},
    {crcNone, "F1 10 00 34 12 00"},
    // An unknown variant sends the untouched initial value and expects it on verified replies.
    {TComProtoLumenCRCType(9), "F1 10 00 34 12 00 00 00"},
};

// Gives ACount bytes counting up from AStart and wrapping past 0xFF; for example Pattern(3, 0x40)
// is 40 41 42.
TDynBytes Pattern(size_t ACount, uint8_t AStart) {
    TDynBytes data(ACount);
    std::iota(data.begin(), data.end(), AStart);
    return data;
}

} // namespace

TEST_F(ProtoLumenTest, ReadRequestWithEveryCheckVariant) {
    for (const TWorkedExample& example : WorkedExamples) {
        // Each variant gets a fresh driver, so Frames holds only this variant's single request.
        FScript.Reset();
        LoadDriver();
        FProto->SetCRCType(example.Type);
        TDynBytes expected = Pattern(16, 0x40);
        FScript.QueueReply(ReadReply(example.Type, expected));

        TDynBytes data(16);
        EXPECT_TRUE(FProto->Read(0x1234, data)) << "type " << int(example.Type);
        // The frame is 0xF1, then the length 0x0010 low byte first, then the address 0x1234 in
        // three bytes low first because the range is 3, then the check bytes. crcNone sends no
        // check bytes.
        EXPECT_EQ(FScript.Frames(), std::vector<TDynBytes>{Hex(example.Frame)}) << "type " << int(example.Type);
        EXPECT_EQ(data, expected);
    }
    EXPECT_TRUE(FErrors.empty());
}

TEST_F(ProtoLumenTest, LongReadIsSplitAndReassembled) {
    // With the default message size of 64, 100 bytes split into one message of 64 and one of 36.
    TDynBytes first = Pattern(64, 0), second = Pattern(36, 100);
    FScript.QueueReply(ReadReply(crc16Type1, first));
    FScript.QueueReply(ReadReply(crc16Type1, second));

    TDynBytes data(100, 0xFF);
    ASSERT_TRUE(FProto->Read(0x000100, data));
    auto frames = FScript.Frames();
    ASSERT_EQ(frames.size(), 2u);
    // The last two bytes, the check, are cut off. The first message asks for 0x40 bytes at
    // 0x000100.
    EXPECT_EQ(TDynBytes(frames[0].begin(), frames[0].end() - 2), Hex("F1 40 00 00 01 00"));
    // The second message asks for 0x24 = 36 bytes at 0x000100 + 64 = 0x000140.
    EXPECT_EQ(TDynBytes(frames[1].begin(), frames[1].end() - 2), Hex("F1 24 00 40 01 00"));
    EXPECT_EQ(TDynBytes(data.begin(), data.begin() + 64), first);
    EXPECT_EQ(TDynBytes(data.begin() + 64, data.end()), second);
}

// Range 1 drops the 0x12 of 0x1234, range 2 drops the 0x12 of 0x123456, and range 4 pads 0x1234
// with zero bytes.
TEST_F(ProtoLumenTest, AddressRangeSendsTheLowBytesOnly) {
    struct TCase {
        int32_t Range;
        uint32_t Address;
        const char* Frame;
    } cases[] = {
        {1, 0x1234, "F2 01 00 34 5A"},
        {2, 0x123456, "F2 01 00 56 34 5A"},
        {4, 0x1234, "F2 01 00 34 12 00 00 5A"},
        {4, 0x12345678, "F2 01 00 78 56 34 12 5A"},
    };
    // Under crcNone each frame ends at the data byte 0x5A, so the whole frame can be compared.
    FProto->SetCRCType(crcNone);
    for (const TCase& c : cases) {
        FProto->SetAddressRange(c.Range);
        ASSERT_TRUE(FProto->Write(c.Address, {0x5A}, false));
    }
    auto frames = FScript.Frames();
    ASSERT_EQ(frames.size(), 4u);
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], Hex(cases[i].Frame)) << "range " << cases[i].Range;
}

TEST_F(ProtoLumenTest, WriteWithReplyChecksTheCodeAndWithoutNeverReads) {
    FScript.QueueReply(Hex("B2 11 22")); // check bytes after the code are left unread
    ASSERT_TRUE(FProto->Write(0x000037, {0x01}, true));
    TDynBytes frame = Hex("F2 01 00 37 00 00 01");
    // The expected frame takes its check from the same routine rather than from fixed bytes.
    uint16_t check = ProtoLumenCheckOf(crc16Type1, frame.data(), frame.size());
    frame.push_back(uint8_t(check & 0xFF));
    frame.push_back(uint8_t(check >> 8));
    EXPECT_EQ(FScript.Frames(), std::vector<TDynBytes>{frame});
    // Exactly one receive call is made, because only the reply code is read.
    EXPECT_EQ(FScript.CallCount(scDataReceive), 1);

    FScript.Reset();
    LoadDriver();
    // A 10-byte limit splits 25 bytes into 10, 10 and 5.
    FProto->SetMaxMsgSize(10);
    ASSERT_TRUE(FProto->Write(0, Pattern(25, 0), false)); // no replies are queued at all
    auto frames = FScript.Frames();
    ASSERT_EQ(frames.size(), 3u);
    // The last frame holds the code, two length bytes, three address bytes, 5 data bytes and two
    // check bytes, 13 in all.
    EXPECT_EQ(frames[2].size(), 1u + 2 + 3 + 5 + 2);
    EXPECT_EQ(FScript.CallCount(scDataReceive), 0);
    // The failed first send stops the transfer before any frame goes out, so the count stays at 3.
    FScript.FailCalls(scDataSend, 1);
    EXPECT_FALSE(FProto->Write(0, Pattern(25, 0), false)); // only a failed send fails it
    EXPECT_EQ(FScript.Frames().size(), 3u);
}

// Empty buffers succeed without traffic, and a zero message size also reports success for 8 bytes
// while sending nothing.
TEST_F(ProtoLumenTest, EmptyTransfersAndZeroMessageSizeCauseNoTraffic) {
    TDynBytes empty;
    EXPECT_TRUE(FProto->Read(0, empty));
    EXPECT_TRUE(FProto->Write(0, empty, true));
    EXPECT_TRUE(FProto->Download(0, empty));
    FProto->SetMaxMsgSize(0);
    TDynBytes data(8);
    EXPECT_TRUE(FProto->Read(0, data));
    EXPECT_TRUE(FProto->Write(0, data, true));
    EXPECT_EQ(FScript.CallCount(scDataSend), 0);
}

TEST_F(ProtoLumenTest, DownloadOf300BytesGoesOutInFiveMessages) {
    // One 0xBE acknowledgement is queued for each of the five messages.
    for (int i = 0; i < 5; ++i)
        FScript.QueueReply({0xBE});
    TDynBytes image = Pattern(300, 0);
    ASSERT_TRUE(FProto->Download(0x001000, image));

    auto frames = FScript.Frames();
    ASSERT_EQ(frames.size(), 5u);
    // 300 = 4 × 64 + 44.
    const int lengths[] = {64, 64, 64, 64, 44};
    for (size_t i = 0; i < 5; ++i) {
        // Each message's address moves on by 64. Its third address byte stays 0 because every
        // address is below 0x10000.
        const uint32_t address = 0x001000 + uint32_t(i * 64);
        TDynBytes expected{0xFE, uint8_t(lengths[i]), 0x00, uint8_t(address), uint8_t(address >> 8), 0x00};
        expected.insert(expected.end(), image.begin() + i * 64, image.begin() + i * 64 + lengths[i]);
        ASSERT_EQ(frames[i].size(), expected.size() + 2) << "message " << i;
        EXPECT_EQ(TDynBytes(frames[i].begin(), frames[i].end() - 2), expected) << "message " << i;
    }
}

TEST_F(ProtoLumenTest, ControlRequestsWithoutAndWithCheck) {
    FProto->SetCRCType(crcNone);
    FScript.QueueReply({0xB7});
    FScript.QueueReply({0xB7});
    // Under crcNone, BootMode sends F7 37 00 and Reset sends F7 2C 00, with no check bytes.
    EXPECT_TRUE(FProto->BootMode());
    EXPECT_TRUE(FProto->Reset());
    FProto->SetCRCType(crc16Type1);
    FScript.QueueReply({0xB7});
    EXPECT_TRUE(FProto->Reset());
    // Under crc16Type1 the same Reset frame gains its two check bytes.
    TDynBytes checked = Hex("F7 2C 00");
    uint16_t check = ProtoLumenCheckOf(crc16Type1, checked.data(), checked.size());
    checked.insert(checked.end(), {uint8_t(check & 0xFF), uint8_t(check >> 8)});
    EXPECT_EQ(FScript.Frames(), (std::vector<TDynBytes>{Hex("F7 37 00"), Hex("F7 2C 00"), checked}));
}
