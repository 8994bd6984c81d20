// The firmware update's time limit: always well above what the image needs on a real link at its
// speed (8N1 characters and a 16 ms converter latency per exchange), never absurdly far above.

#include <gtest/gtest.h>

#include "FirmwareTimeLimit.h"

namespace {

TSegments Image(size_t ABytes) {
    TSegments segments;
    for (size_t at = 0; at < ABytes; at += MaxSegmentSize)
        segments.push_back({uint32_t(at), TDynBytes(std::min(MaxSegmentSize, ABytes - at), 0xAB)});
    return segments;
}

TEST(FirmwareTimeLimit, CountsTheRequestsAsTheProtocolSplitsTheBlocks) {
    struct TCase {
        std::vector<size_t> Blocks;
        int32_t MaxMsg;
        int32_t AddressBytes;
        uint64_t Exchanges;
        uint64_t Bytes;
    };
    const TCase cases[] = {
        {{512, 512}, 64, 3, 16, 1024 + 16 * 11},
        {{512, 1}, 64, 3, 9, 513 + 9 * 11},
        {{100}, 2048, 4, 1, 100 + 12},
        {{65}, 64, 1, 2, 65 + 2 * 9},
        {{}, 64, 3, 0, 0},
    };
    for (const TCase& c : cases) {
        TSegments segments;
        for (size_t size : c.Blocks)
            segments.push_back({0, TDynBytes(size, 1)});
        const TFirmwareTransfer transfer = FirmwareTransfer(segments, c.MaxMsg, c.AddressBytes);
        EXPECT_EQ(transfer.Exchanges, c.Exchanges) << c.MaxMsg;
        EXPECT_EQ(transfer.Bytes, c.Bytes) << c.MaxMsg;
    }
}

TEST(FirmwareTimeLimit, FollowsTheImageSizeAndTheBaudRate) {
    struct TCase {
        size_t ImageBytes;
        uint32_t Baud;
        int32_t MaxMsg;
    };
    const TCase cases[] = {
        {16u << 20, 19200, 64},  {16u << 20, 115200, 64}, {16u << 20, 921600, 2048}, {8 * 1024, 115200, 64},
        {8 * 1024, 300, 64},     {256 * 1024, 9600, 64},  {1, 19200, 64},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.ImageBytes) + " bytes at " + std::to_string(c.Baud) + " Bd");
        const TFirmwareTransfer transfer = FirmwareTransfer(Image(c.ImageBytes), c.MaxMsg, 3);
        const double realMs = double(transfer.Bytes) * 10 * 1000 / c.Baud + double(transfer.Exchanges) * 16;
        const double limitMs = double(FirmwareTimeLimitMs(transfer, c.Baud));
        EXPECT_GE(limitMs, 2 * realMs + 60 * 1000);
        EXPECT_LE(limitMs, 10 * realMs + 10 * 60 * 1000);
    }
    // The case that used to be cut after half an hour.
    const TFirmwareTransfer large = FirmwareTransfer(Image(16u << 20), 64, 3);
    EXPECT_GT(FirmwareTimeLimitMs(large, 19200), 8 * 3600 * 1000);
    // An unknown speed is taken as the slowest, never as a fast one.
    EXPECT_GE(FirmwareTimeLimitMs(large, 0), FirmwareTimeLimitMs(large, 300));
}

TEST(FirmwareTimeLimit, TextInWholeMinutesRoundedUp) {
    EXPECT_EQ(TimeLimitText(60 * 1000), "0 h 1 min");
    EXPECT_EQ(TimeLimitText(60 * 1000 + 1), "0 h 2 min");
    EXPECT_EQ(TimeLimitText(int64_t(21) * 3600 * 1000 + 5), "21 h 1 min");
}

} // namespace
