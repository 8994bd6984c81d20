/*
 * Checks the Lumen check-word calculator against fixed values in two forms: ProtoLumenCheckOf over
 * a whole buffer, and the incremental TProtoLumenCheck. The incremental form is restarted per
 * variant, fed bytes, and then read back as a word or as its two bytes. The table also pins down
 * that crcNone and an unlisted variant return their untouched initial value of zero.
 */
#include "ProtoLumenCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TCheckCase {
    TComProtoLumenCRCType Type;
    const char* Input;
    uint16_t Expected;
};

// Published check values of the two CRC variants, plus the byte sum and the variants that
// never change their initial value.
const TCheckCase CheckCases[] = {
    {crc16Type1, "123456789", 0x31C3},
    {crc16Type1, "abc", 0x9DD6},
    {crc16Type2, "123456789", 0x4B37},
    {crc16Type2, "abc", 0x5749},
    {crcSumModFF, "abc", 0x0026},
    {crcSumModFF, "123456789", 0x00DD},
    {crcNone, "abc", 0x0000},
    {TComProtoLumenCRCType(7), "abc", 0x0000},
};

} // namespace

TEST(ProtoLumenCheck, KnownCheckValues) {
    for (const TCheckCase& c : CheckCases) {
        std::string input = c.Input;
        // size() excludes the terminating zero, so only the visible characters are checked.
        uint16_t w = ProtoLumenCheckOf(c.Type, reinterpret_cast<const uint8_t*>(input.data()), input.size());
        EXPECT_EQ(w, c.Expected) << "type " << int(c.Type) << " over \"" << input << "\"";
    }
}

TEST(ProtoLumenCheck, BytesAreLowThenHighAndRestartReturnsToInitialValue) {
    TProtoLumenCheck check;
    check.Start(crc16Type2);
    // crc16Type2 starts from 0xFFFF and crc16Type1 from 0, as the restart below shows.
    EXPECT_EQ(check.W(), 0xFFFF);
    check.Add(reinterpret_cast<const uint8_t*>("abc"), 3);
    // The word 0x5749 over "abc" splits into B0 = 0x49, the low byte, and B1 = 0x57.
    EXPECT_EQ(check.B0(), 0x49);
    EXPECT_EQ(check.B1(), 0x57);
    check.Start(crc16Type1);
    EXPECT_EQ(check.W(), 0);
}
