/*
 * Makes random version 4 GUID text from a per-thread 64-bit Mersenne Twister seeded once from
 * random_device. The text is returned either wrapped in underscores or in upper case.
 */
#include "Guid.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <random>

namespace {

// A version 4 (random) GUID in the usual 8-4-4-4-12 grouping, lower case.
std::string RandomGuid() {
    // thread_local gives each thread its own generator, so no lock is needed; eight random_device
    // words feed the seed sequence.
    thread_local std::mt19937_64 gen = [] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }();
    std::array<uint8_t, 16> b{};
    const uint64_t hi = gen();
    const uint64_t lo = gen();
    // Each 64-bit draw supplies eight bytes, lowest byte first.
    for (int i = 0; i < 8; ++i) {
        b[i] = static_cast<uint8_t>(hi >> (8 * i));
        b[8 + i] = static_cast<uint8_t>(lo >> (8 * i));
    }
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    // 32 hex digits, 4 dashes and the terminator.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

} // namespace

std::string NewID() { return "_" + RandomGuid() + "_"; }

std::string NewGuidText() {
    std::string text = RandomGuid();
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
