#pragma once
// Line settings every serial-line driver keeps (speed, framing, echo checking, receive budget) as
// the indices its settings document and dialog use, and their conversions to line values. Each
// conversion is total: values outside the encodings fall back to a fixed choice.

#include <cstddef>
#include <cstdint>

struct TLineSettings {
    int32_t DeviceSpeed;      // index into the baud table
    int32_t DeviceDataBits;   // 0 = 7 bits, other = 8 bits
    int32_t DeviceStopBits;   // 1 = two stop bits, other = one
    int32_t DeviceParity;     // 0 none, 1 odd, 2 even, 3 mark, 4 space
    bool CheckEcho;           // read every sent byte back and compare
    int32_t ReadTimeout;      // ms allowed for a receive
    int32_t InterbyteTimeout; // ms allowed per expected byte

    bool operator==(const TLineSettings&) const = default;
};

constexpr int BaudRateCount = 14;

uint32_t IndexToBaudRate(int32_t AIndex);
int32_t BaudRateToIndex(uint32_t ABaudRate);
uint8_t IndexToDataBits(int32_t AIndex);
int32_t DataBitsToIndex(uint8_t AWordLength);
// Stop bits in the FTDI chip's code: 0 = one, 2 = two.
uint8_t IndexToStopBits(int32_t AIndex);
int32_t StopBitsToIndex(uint8_t AStopBits);
// Number of stop bits, 1 or 2.
int IndexToStopBitCount(int32_t AIndex);
// 0 none, 1 odd, 2 even, 3 mark, 4 space.
uint8_t IndexToParity(int32_t AIndex);
int32_t ParityToIndex(uint8_t AParity);

// 19200 baud, 8 data bits, one stop bit, no parity, 500 ms + 10 ms per byte, no echo checking.
TLineSettings DefaultLineSettings();

// Milliseconds one character takes on the line: start bit, data bits, parity bit, stop bits.
double CharTimeMs(const TLineSettings& ASettings);
// How long a receive may sleep before its first read when it waits for the reply's first
// AReplyBytes bytes and the request's last byte leaves the host ARequestLeftMs from now
// (negative: that long ago): those bytes cannot be complete before their own wire time after
// the request, and a converter with a latency timer of ALatencyMs may hand the last of them
// over that much later, so an earlier look would only find part of them. Never negative.
int ReplyWaitMs(size_t AReplyBytes, double ARequestLeftMs, const TLineSettings& ASettings, int ALatencyMs);
