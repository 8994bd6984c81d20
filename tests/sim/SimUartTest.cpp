// A UART receiving at another rate than the sender's: what it makes of the characters.
#include <gtest/gtest.h>

#include "SimTestUtil.h"
#include "SimUart.h"

namespace {

TEST(SimUart, CharactersSampledAtAnotherRate)
{
    const struct {
        const char* Name;
        TBytes Sent;
        uint32_t SenderBaud;
        uint32_t ReceiverBaud;
        TBytes Received;
        std::vector<bool> FramingErrors;
    } cases[] = {
        // Twice as fast: the start bit lasts two bits, so data bit 0 reads low.
        {"0xFF twice as fast", {0xFF}, 9600, 19200, {0xFE}, {false}},
        // Half as fast: the samples fall on every other bit; the stop bit ends the byte early.
        {"0x00 half as fast", {0x00}, 19200, 9600, {0xF8}, {false}},
        // Nine low bits at a six times faster receiver: the stop sample is low.
        {"0x00 six times as fast", {0x00}, 19200, 115200, {0x00}, {true}},
        // The same rate passes every byte.
        {"same rate", {0x12, 0xF1, 0x00}, 19200, 19200, {0x12, 0xF1, 0x00}, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto got = SimUartReceive(c.Sent.data(), c.Sent.size(), c.SenderBaud, c.ReceiverBaud);
        TBytes bytes;
        std::vector<bool> errors;
        for (const TSimUartChar& ch : got) {
            bytes.push_back(ch.Byte);
            errors.push_back(ch.FramingError);
        }
        EXPECT_EQ(bytes, c.Received);
        EXPECT_EQ(errors, c.FramingErrors);
        for (size_t i = 1; i < got.size(); ++i)
            EXPECT_GT(got[i].DoneMs, got[i - 1].DoneMs);
    }
}

TEST(SimUart, RequestsAndRepliesNeverCrossTheCommonRatesIntact)
{
    const std::pair<uint32_t, uint32_t> rates[] = {{19200, 115200}, {115200, 19200}, {9600, 19200}, {57600, 115200}};
    const TBytes frames[] = {
        Request(0xF1, 64, 0, 3, TSimCheckType::Crc16Type1),
        Request(0xF1, 2, 153, 2, TSimCheckType::Crc16Type2),
        Request(0xF2, 1, 55, 3, TSimCheckType::SumModFF, {1}),
        {0xB1, 'N', 'B', 0x12, 0x34},
    };
    for (const auto& [from, to] : rates)
        for (const TBytes& frame : frames) {
            TBytes got;
            for (const TSimUartChar& ch : SimUartReceive(frame.data(), frame.size(), from, to))
                got.push_back(ch.Byte);
            EXPECT_NE(got, frame) << from << " -> " << to;
            // Not even the request code survives at the start.
            EXPECT_TRUE(got.empty() || got[0] != frame[0]) << from << " -> " << to;
        }
}

} // namespace
