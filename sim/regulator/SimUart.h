#pragma once
// What a UART receiving at one rate makes of characters sent at another: the sender's line
// level is sampled the way a receiver does (a falling edge starts a character, each bit is
// sampled in its middle, the stop bit must be high), so a host and a device at different rates
// see wrong characters and framing errors, never each other's bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

struct TSimUartChar {
    uint8_t Byte;
    bool FramingError; // the stop bit was sampled low; the character is delivered all the same
    double DoneMs;     // when the receiver has it, from the start of the first sent character
};

// Characters taken from ACount bytes sent back to back at ASenderBaud (start bit, 8 data bits,
// the rest of ASenderBitsPerChar high) by a receiver for 8N1 at AReceiverBaud. The line is idle
// before and after the burst.
std::vector<TSimUartChar> SimUartReceive(const uint8_t* AData, size_t ACount, uint32_t ASenderBaud,
                                         uint32_t AReceiverBaud, int ASenderBitsPerChar = 10);
