// Reply validation, the error delay, the recovery wait after control requests and the texts
// of the errors raised.

#include "ProtoLumenFixture.h"

#include "Clock.h"
#include "ProtoLumenTexts.h"

namespace {

// These are the expected error texts. The %u in two of them stands for the driver handle and is
// filled in by WithHandle.
const char* const BadResponse = "Chyba protokolu: Chybná odpověď zařízení!";
const char* const ReadFailed = "Chyba ovladače zařízení: Nelze číst data ze zařízení scripted%u!";
const char* const WriteFailed = "Chyba ovladače zařízení: Nelze zapsat data do zařízení scripted%u!";
const char* const NoDriver = "Ke komunikačnímu vláknu není přiřazen žádný ovladač zařízení!";

// Replaces only the first "%u" with the decimal handle; a text without one comes back unchanged.
std::string WithHandle(const char* AFormat, uint32_t AHandle) {
    std::string text = AFormat;
    if (auto pos = text.find("%u"); pos != std::string::npos)
        text.replace(pos, 2, std::to_string(AHandle));
    return text;
}

// The error delay is kept short where it must be slept and long where it must not, so that a
// missing or a wrong pause shows without the test depending on machine speed.
const int32_t ShortDelayMs = 40;
// Unpaused cases must finish in under half of this delay, so a wrongly taken pause shows even on a
// slow machine.
const int32_t LongDelayMs = 5000;

} // namespace

TEST_F(ProtoLumenTest, BadReadRepliesAreReportedAndPausedOnWhereDue) {
    // A reply to a 4-byte read is the code, 4 data bytes and 2 check bytes, 7 bytes in all.
    TDynBytes good = ReadReply(crc16Type1, {1, 2, 3, 4});
    TDynBytes badCheck = good;
    // Flipping the lowest bit of the high check byte spoils the check and leaves everything else
    // intact.
    badCheck.back() ^= 0x01;
    TDynBytes wrongCode = good;
    wrongCode[0] = 0xB2;
    // This reply is one byte short, 6 of the 7 bytes.
    TDynBytes shortReply(good.begin(), good.end() - 1);

    struct TCase {
        const char* Name;
        TDynBytes Reply;
        bool FailSend;
        const char* Text;
        bool Paused;
        TLumenFailure Failure;
        int32_t Received; // bytes the exchange took before it failed
    } cases[] = {
        {"wrong reply code", wrongCode, false, BadResponse, true, lfWrongReplyCode, 1},
        {"check mismatch", badCheck, false, ReadFailed, true, lfWrongCheck, 7},
        {"data part too short", shortReply, false, ReadFailed, true, lfShortReply, 1},
        {"silence", {}, false, ReadFailed, true, lfNoReply, 0}, // a late reply must not answer the next request
        {"send fails", good, true, WriteFailed, false, lfNoReply, 0},
    };
    for (const TCase& c : cases) {
        FErrors.clear();
        FScript.Reset();
        LoadDriver();
        // Paused cases get a short delay that is really slept. The send failure gets a long delay
        // that must not be slept.
        FProto->SetErrorDelay(c.Paused ? ShortDelayMs : LongDelayMs);
        FScript.QueueReply(c.Reply);
        if (c.FailSend)
            FScript.FailCalls(scDataSend, 1);

        std::vector<TLumenExchange> exchanges;
        FProto->OnExchange = [&](const TLumenExchange& AExchange) { exchanges.push_back(AExchange); };

        // The 0x77 fill shows that no data is copied on a failed read.
        TDynBytes data(4, 0x77);
        const double start = MonotonicMs();
        EXPECT_FALSE(FProto->Read(0x10, data)) << c.Name;
        const double elapsed = MonotonicMs() - start;

        ASSERT_EQ(exchanges.size(), 1u) << c.Name;
        EXPECT_EQ(exchanges[0].Failure, c.Failure) << c.Name;
        EXPECT_EQ(exchanges[0].BytesReceived, c.Received) << c.Name;
        // The request is 8 bytes: code, 2 length bytes, 3 address bytes and 2 check bytes. A
        // failed send counts none.
        EXPECT_EQ(exchanges[0].BytesSent, c.FailSend ? 0 : 8) << c.Name;
        // The exchange ends where the failure was seen; the error pause comes after it.
        if (c.Paused)
            EXPECT_LE(exchanges[0].RoundTripMs + ShortDelayMs, elapsed) << c.Name;

        ASSERT_EQ(FErrors.size(), 1u) << c.Name;
        EXPECT_EQ(FErrors[0].Code, lgWarning) << c.Name;
        EXPECT_EQ(FErrors[0].Text, WithHandle(c.Text, FScript.LastHandle())) << c.Name;
        EXPECT_EQ(data, TDynBytes(4, 0x77)) << c.Name;
        if (c.Paused)
            EXPECT_GE(elapsed, ShortDelayMs) << c.Name;
        else
            EXPECT_LT(elapsed, LongDelayMs / 2) << c.Name;
    }
}

TEST_F(ProtoLumenTest, FailureEndsTheTransferAtTheFailingMessage) {
    // With 4-byte messages, 12 bytes take three messages.
    FProto->SetMaxMsgSize(4);
    FScript.QueueReply(ReadReply(crc16Type1, {1, 2, 3, 4}));
    // B0 is not the read code B1, so the second message fails and the third is never sent.
    FScript.QueueReply(Hex("B0"));
    TDynBytes data(12, 0);
    EXPECT_FALSE(FProto->Read(0, data));
    EXPECT_EQ(FScript.Frames().size(), 2u);
    // Only the first message's bytes land, and the rest keep their 0.
    EXPECT_EQ(data, (TDynBytes{1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}));

    // The first write message is acknowledged with B2, while the second gets the read code B1 and
    // fails with the bad-response text. The frame count goes from 2 to 4.
    FScript.QueueReply({0xB2});
    FScript.QueueReply({0xB1});
    EXPECT_FALSE(FProto->Write(0, data, true));
    EXPECT_EQ(FScript.Frames().size(), 4u);
    EXPECT_EQ(FErrors.back().Text, BadResponse);
}

TEST_F(ProtoLumenTest, EveryExchangeIsReportedWithTheBytesOfBothWays) {
    std::vector<TLumenExchange> exchanges;
    FProto->OnExchange = [&](const TLumenExchange& AExchange) { exchanges.push_back(AExchange); };
    FProto->SetMaxMsgSize(4);
    FScript.QueueReply(ReadReply(crc16Type1, {1, 2, 3, 4}));
    FScript.QueueReply(ReadReply(crc16Type1, {5, 6}));
    TDynBytes data(6, 0);
    ASSERT_TRUE(FProto->Read(0, data));
    FScript.QueueReply({0xB2});
    ASSERT_TRUE(FProto->Write(0, {9, 9}, true));
    ASSERT_TRUE(FProto->Write(0, {9}, false));
    FScript.QueueReply({0xB7});
    ASSERT_TRUE(FProto->Reset());

    const struct {
        int32_t Sent;
        int32_t Received;
    } expected[] = {{8, 7}, {8, 5}, {10, 1}, {9, 0}, {5, 1}};
    ASSERT_EQ(exchanges.size(), std::size(expected));
    for (size_t i = 0; i < exchanges.size(); ++i) {
        EXPECT_EQ(exchanges[i].BytesSent, expected[i].Sent) << i;
        EXPECT_EQ(exchanges[i].BytesReceived, expected[i].Received) << i;
        EXPECT_EQ(exchanges[i].Failure, lfNone) << i;
        EXPECT_GE(exchanges[i].RoundTripMs, 0) << i;
    }
}

TEST_F(ProtoLumenTest, CrcNoneReadStillWaitsForTwoBytesAfterTheData) {
    FProto->SetCRCType(crcNone);
    FScript.QueueReply(Hex("B1 0A 0B"));
    TDynBytes data(2);
    // Two data bytes without the two trailing bytes make the read fail.
    EXPECT_FALSE(FProto->Read(0, data));
    FScript.QueueReply(Hex("B1 0A 0B 5E 5F"));
    // Under crcNone the trailing bytes 5E 5F are accepted whatever their value.
    EXPECT_TRUE(FProto->Read(0, data));
    EXPECT_EQ(data, Hex("0A 0B"));
}

TEST_F(ProtoLumenTest, WrongControlReplyFailsWithoutRecoveryWait) {
    // A control request expects B7, so B1 counts as a wrong reply.
    FScript.QueueReply({0xB1});
    EXPECT_FALSE(FProto->Reset());
    ASSERT_EQ(FErrors.size(), 1u);
    EXPECT_EQ(FErrors[0].Code, lgWarning);
    EXPECT_EQ(FErrors[0].Text, BadResponse);
    // There are no progress events because the recovery wait is skipped after a wrong reply.
    EXPECT_TRUE(FProgress.empty());
}

TEST_F(ProtoLumenTest, DriverWithoutResetRepliesNeverConfirmsAControlRequest) {
    FScript.SetFlags(0x00000001); // driver kind only
    LoadDriver();
    FScript.QueueReply({0xB7});
    // BootMode fails after one frame with no receive call at all, even though a B7 is queued.
    EXPECT_FALSE(FProto->BootMode());
    EXPECT_EQ(FScript.Frames().size(), 1u);
    EXPECT_EQ(FScript.CallCount(scDataReceive), 0);
    EXPECT_TRUE(FProgress.empty());
}

TEST_F(ProtoLumenTest, ConfirmedResetWaitsTheDriversDelayAsProgress) {
    FScript.SetFlags(0x10040001); // reset replies, one second of recovery
    LoadDriver();
    FScript.QueueReply({0xB7});
    ASSERT_TRUE(FProto->Reset());

    // The sequence is one start, ten advances and one stop.
    ASSERT_EQ(FProgress.size(), 12u);
    const std::string id = FProgress[0].ID;
    // The identifier is 38 characters long and framed by underscores.
    EXPECT_EQ(id.size(), 38u);
    EXPECT_EQ(id.front(), '_');
    EXPECT_EQ(id.back(), '_');
    EXPECT_EQ(FProgress[0].Code, peStart);
    // The start event's Value equals the number of advances that follow it.
    EXPECT_EQ(FProgress[0].Value, 10);
    EXPECT_EQ(FProgress[0].Text, "Resetuji jednotku...");
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(FProgress[k].ID, id);
        EXPECT_EQ(FProgress[k].Code, peAdvance);
        EXPECT_EQ(FProgress[k].Value, k);
        EXPECT_EQ(FProgress[k].Text, "");
    }
    EXPECT_EQ(FProgress[11].ID, id);
    EXPECT_EQ(FProgress[11].Code, peStop);

    // Without recovery time the action still starts and stops, under a new identifier.
    FScript.SetFlags(SCRIPTED_DEFAULT_FLAGS);
    LoadDriver();
    FProgress.clear();
    FScript.QueueReply({0xB7});
    ASSERT_TRUE(FProto->BootMode());
    ASSERT_EQ(FProgress.size(), 2u);
    EXPECT_EQ(FProgress[0].Code, peStart);
    // A start value of 0 means no advances come between start and stop.
    EXPECT_EQ(FProgress[0].Value, 0);
    EXPECT_EQ(FProgress[0].Text, "Nastavuji bootovací režim...");
    // Each action gets its own identifier.
    EXPECT_NE(FProgress[0].ID, id);
    EXPECT_EQ(FProgress[1].Code, peStop);
}

TEST_F(ProtoLumenTest, MissingDriverAndReplacedTexts) {
    // This object has no driver set.
    TComProtoLumen bare(true);
    std::vector<TLoggedError> errors;
    bare.OnError = [&](TKLogType ACode, const std::string& AText) { errors.push_back({ACode, AText}); };
    EXPECT_FALSE(bare.Connect());
    // Connect fails without raising an error, while Read below raises one at error level.
    EXPECT_TRUE(errors.empty());
    TDynBytes data(2);
    EXPECT_FALSE(bare.Read(0, data));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Code, lgError);
    EXPECT_EQ(errors[0].Text, NoDriver);

    // Texts are read when the error is raised, so a language loaded later applies.
    MsgProtoBadResponse.Set("Protocol error: bad reply!");
    FScript.QueueReply({0x00});
    EXPECT_FALSE(FProto->Write(0, {1}, true));
    // The text is restored before the assertions, so a failing check cannot leave the replaced
    // text to later tests.
    MsgProtoBadResponse.Restore();
    ASSERT_EQ(FErrors.size(), 1u);
    EXPECT_EQ(FErrors[0].Text, "Protocol error: bad reply!");
}
