/*
 * Converts the dialog and document indices of the line settings to baud rates, framing codes and
 * parity, and derives per-character wire time from them, which ReplyWaitMs uses to size the sleep
 * before a reply's first read.
 */
#include "LineSettings.h"

#include <algorithm>

namespace {
constexpr uint32_t BaudRates[BaudRateCount] = {300,   600,   1200,   2400,   4800,   9600,   14400,
                                               19200, 38400, 57600, 115200, 230400, 460800, 921600};
constexpr uint8_t StopBitsOne = 0;
constexpr uint8_t StopBitsTwo = 2;
} // namespace

uint32_t IndexToBaudRate(int32_t AIndex) {
    // Any index outside the table, negatives included, gives 9600, the entry at index 5 that
    // BaudRateToIndex also falls back to.
    return AIndex >= 0 && AIndex < BaudRateCount ? BaudRates[AIndex] : 9600;
}

int32_t BaudRateToIndex(uint32_t ABaudRate) {
    for (int32_t i = 0; i < BaudRateCount; ++i)
        if (BaudRates[i] == ABaudRate)
            return i;
    return 5;
}

uint8_t IndexToDataBits(int32_t AIndex) { return AIndex == 0 ? 7 : 8; }

int32_t DataBitsToIndex(uint8_t AWordLength) { return AWordLength == 7 ? 0 : 1; }

uint8_t IndexToStopBits(int32_t AIndex) { return AIndex == 1 ? StopBitsTwo : StopBitsOne; }

int32_t StopBitsToIndex(uint8_t AStopBits) { return AStopBits == StopBitsTwo ? 1 : 0; }

int IndexToStopBitCount(int32_t AIndex) { return AIndex == 1 ? 2 : 1; }

uint8_t IndexToParity(int32_t AIndex) { return AIndex >= 0 && AIndex <= 4 ? static_cast<uint8_t>(AIndex) : 0; }

int32_t ParityToIndex(uint8_t AParity) { return AParity >= 1 && AParity <= 4 ? AParity : 0; }

TLineSettings DefaultLineSettings() {
    TLineSettings settings{};
    settings.DeviceSpeed = BaudRateToIndex(19200);
    settings.DeviceDataBits = DataBitsToIndex(8);
    settings.DeviceStopBits = StopBitsToIndex(StopBitsOne);
    settings.DeviceParity = ParityToIndex(0);
    settings.InterbyteTimeout = 10;
    settings.ReadTimeout = 500;
    settings.CheckEcho = false;
    return settings;
}

double CharTimeMs(const TLineSettings& ASettings) {
    // Example: 8 data bits, no parity and one stop bit at 19200 baud make 10 bits, 10 * 1000 /
    // 19200 ≈ 0.52 ms per character; 7 bits, even parity and two stop bits make 11.
    const int bits = 1 + IndexToDataBits(ASettings.DeviceDataBits) + (IndexToParity(ASettings.DeviceParity) ? 1 : 0) +
                     IndexToStopBitCount(ASettings.DeviceStopBits);
    return bits * 1000.0 / IndexToBaudRate(ASettings.DeviceSpeed);
}

int ReplyWaitMs(size_t AReplyBytes, double ARequestLeftMs, const TLineSettings& ASettings, int ALatencyMs) {
    // Example at 19200 8N1: 4 reply bytes, the request leaving in 2 ms and a 1 ms latency give 2 +
    // 4 * 0.52 - 1 ≈ 3.08, so 3; anything below 1, negatives included, gives 0, and the 1e9 cap
    // keeps the cast within int.
    const double wait = ARequestLeftMs + double(AReplyBytes) * CharTimeMs(ASettings) - ALatencyMs;
    // Whole milliseconds, rounded down: sleeping past the reply would cost more than one more wake-up.
    return wait >= 1 ? static_cast<int>(std::min(wait, 1e9)) : 0;
}
