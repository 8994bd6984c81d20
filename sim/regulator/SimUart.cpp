#include "SimUart.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int ReceiverDataBits = 8;

struct TLine {
    const uint8_t* Data;
    size_t Count;
    int BitsPerChar;

    size_t Bits() const { return Count * size_t(BitsPerChar); }
    // Level of sender bit AIndex: start bit low, data LSB first, then high; idle high.
    int Level(long long AIndex) const
    {
        if (AIndex < 0 || size_t(AIndex) >= Bits())
            return 1;
        const size_t bit = size_t(AIndex) % size_t(BitsPerChar);
        if (bit == 0)
            return 0;
        if (bit <= 8)
            return (Data[size_t(AIndex) / size_t(BitsPerChar)] >> (bit - 1)) & 1;
        return 1;
    }
};
} // namespace

std::vector<TSimUartChar> SimUartReceive(const uint8_t* AData, size_t ACount, uint32_t ASenderBaud,
                                         uint32_t AReceiverBaud, int ASenderBitsPerChar)
{
    std::vector<TSimUartChar> result;
    if (!AData || ACount == 0 || ASenderBaud == 0 || AReceiverBaud == 0)
        return result;
    const TLine line{AData, ACount, std::max(ASenderBitsPerChar, 10)};
    const double senderBit = 1000.0 / ASenderBaud;
    const double receiverBit = 1000.0 / AReceiverBaud;
    // A sample exactly on a sender bit boundary sees the new bit.
    auto levelAt = [&](double AMs) { return line.Level((long long)std::floor(AMs / senderBit + 1e-9)); };

    double readyMs = -1; // the receiver looks for a start bit after this
    for (;;) {
        // The next falling edge after readyMs: edges lie on sender bit boundaries.
        long long edge = std::max(0LL, (long long)std::floor(readyMs / senderBit + 1e-9) + 1);
        if (readyMs < 0)
            edge = 0;
        while (size_t(edge) < line.Bits() && !(line.Level(edge - 1) == 1 && line.Level(edge) == 0))
            ++edge;
        if (size_t(edge) >= line.Bits())
            break;
        const double start = double(edge) * senderBit;
        // A start bit that is gone at its middle was a glitch.
        if (levelAt(start + receiverBit / 2) != 0) {
            readyMs = start + receiverBit / 2;
            continue;
        }
        uint8_t byte = 0;
        for (int i = 0; i < ReceiverDataBits; ++i)
            byte |= uint8_t(levelAt(start + (1.5 + i) * receiverBit) << i);
        const double stop = start + (1.5 + ReceiverDataBits) * receiverBit;
        result.push_back({byte, levelAt(stop) == 0, stop + receiverBit / 2});
        readyMs = stop;
    }
    return result;
}
