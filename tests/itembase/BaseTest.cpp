/*
 * Checks the free helpers of the item base layer with table-driven cases. It covers packing an
 * address into value and bit offset and its text forms, and name and number lookups for data
 * types, formats and usages. It also covers per-type byte size, value range and format span, and
 * single-bit access inside a short little word buffer. Each row pairs an input with its exact
 * result. A change to a helper's limits or fallbacks therefore shows up as a named failing row.
 */
#include <gtest/gtest.h>

#include "Base.h"

// The text always carries six hexadecimal digits, and the dot with the offset appears only when
// IsBit is set: 162 with offset 5 reads 0x0000A2.5.
TEST(Address, TextForms) {
    struct TCase {
        uint32_t Value;
        uint8_t Offset;
        bool IsBit;
        const char* Text;
    };
    const TCase cases[] = {
        {162, 32, false, "0x0000A2"},      {162, 5, true, "0x0000A2.5"},        {0, 0, true, "0x000000.0"},
        {0xABCDEF, 32, false, "0xABCDEF"}, {0x12345678, 32, false, "0x345678"}, // only the low six digits
    };
    for (const TCase& c : cases)
        EXPECT_EQ(AddressToText(MakeAddress(c.Value, c.Offset), c.IsBit), c.Text) << c.Text;
}

// Traced fallbacks: no dot part gives offset 32, a bit part above 31 is cut to 31, and an
// unparsable or negative bit part gives 0. An unparsable or negative value gives 0, and an
// overflowing value saturates at 0xFFFFFFFF. The "$" prefix, "0x" on either part and surrounding
// spaces are all accepted.
TEST(Address, ReadsTextWithFallbacks) {
    struct TCase {
        const char* Text;
        uint32_t Value;
        uint8_t Offset;
    };
    const TCase cases[] = {
        {"0x0000A2", 162, 32},
        {"0x0000A2.5", 162, 5},
        {"0x0000A2.40", 162, 31},
        {"162", 162, 32},
        {"$A2.3", 162, 3},
        {"0xa2.0x1F", 162, 31},
        {"abc", 0, 32},
        {"", 0, 32},
        {"162.x", 162, 0},
        {"zz.7", 0, 7},
        {"-5", 0, 32},
        {"99999999999", 0xFFFFFFFF, 32},
        {"162.-3", 162, 0},
        {" 17 ", 17, 32},
    };
    for (const TCase& c : cases) {
        const TAddress a = TextToAddress(c.Text);
        EXPECT_EQ(a.Value, c.Value) << c.Text;
        EXPECT_EQ(a.Offset, c.Offset) << c.Text;
    }
}

// Long names match regardless of case and in several spellings. An unmatched name falls back to
// the table's first entry, as "nonsense" gives ifDec and an empty usage gives iuCaption.
TEST(ItemNames, LookupsByNameAndNumber) {
    EXPECT_EQ(DataTypeFromName("2-BYTE-unsigned"), idtU16);
    EXPECT_EQ(DataTypeFromName("date and time"), idtDT);
    EXPECT_EQ(DataTypeFromName("u16"), idtI8); // short names are not looked up
    EXPECT_EQ(FormatFromName("Date&Time"), ifDateTime);
    EXPECT_EQ(FormatFromName("nonsense"), ifDec);
    EXPECT_EQ(UsageFromName("Parameter"), iuParam);
    EXPECT_EQ(UsageFromName(""), iuCaption);

    EXPECT_EQ(UsageShortName(iuCaption), "cap.");
    EXPECT_EQ(UsageLongName(iuValue), "value");
    EXPECT_EQ(DataTypeShortName(idtVoid), "void");
    EXPECT_EQ(DataTypeLongName(idtF32), "4-byte-float");
    EXPECT_EQ(FormatShortName(ifToggle), "toggle");
    // Numbers outside a table are limited to it.
    EXPECT_EQ(DataTypeShortName(42), "void");
    // Since -1 maps to "i8" and 42 to "void", idtI8 is the first data type and idtVoid the last; a
    // usage number of 7 likewise lands on iuValue.
    EXPECT_EQ(DataTypeShortName(-1), "i8");
    EXPECT_EQ(UsageLongName(7), "value");
    EXPECT_EQ(FormatLongName(-5), "dec");
}

// Each row states one type's byte size, range and allowed format span. The number 11, cast into
// the enum, reports size 0, range 0 and only ifDec.
TEST(ItemDataTypes, SizeRangeAndFormats) {
    struct TCase {
        TItemDataType Type;
        int Size;
        double Min, Max;
        TItemFormat First, Last;
    };
    const TCase cases[] = {
        {idtI8, 1, -128, 127, ifDec, ifAscii},
        {idtU8, 1, 0, 255, ifDec, ifAscii},
        {idtI16, 2, -32768, 32767, ifDec, ifAscii},
        {idtU16, 2, 0, 65535, ifDec, ifAscii},
        {idtI32, 4, -2147483648.0, 2147483647.0, ifDec, ifAscii},
        {idtU32, 4, 0, 4294967295.0, ifDec, ifAscii},
        {idtDT, 4, 0, 4294967295.0, ifDate, ifHours},
        {idtF32, 4, -3.4e38, 3.4e38, ifDec, ifDec},
        {idtF64, 8, -1.7e308, 1.7e308, ifDec, ifDec},
        {idtBit, 1, 0, 1, ifEdit, ifToggle},
        {idtVoid, 4, 0, 4294967295.0, ifDec, ifOct},
        {static_cast<TItemDataType>(11), 0, 0, 0, ifDec, ifDec},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Type);
        EXPECT_EQ(DataTypeSize(c.Type), c.Size);
        EXPECT_EQ(DataTypeMin(c.Type), c.Min);
        EXPECT_EQ(DataTypeMax(c.Type), c.Max);
        EXPECT_EQ(FirstFormat(c.Type), c.First);
        EXPECT_EQ(LastFormat(c.Type), c.Last);
    }
}

TEST(BitHelpers, WordSizeAndSingleBitAccess) {
    // Bits 0 to 7 need one byte, 8 to 15 two, and 16 and above four, including 32; the bit form of
    // DataTypeSize agrees.
    const std::pair<uint8_t, int> sizes[] = {{0, 1}, {7, 1}, {8, 2}, {15, 2}, {16, 4}, {31, 4}, {32, 4}};
    for (auto [bit, size] : sizes) {
        EXPECT_EQ(BitDataSize(bit), size) << int(bit);
        EXPECT_EQ(DataTypeSize(idtBit, bit), size) << int(bit);
    }

    uint8_t word[4] = {0xFF, 0x00, 0xA5, 0x5A};
    // Bit 9 is bit 1 of byte 1, turning 0x00 into 0x02; clearing bit 0 turns byte 0 from 0xFF into
    // 0xFE.
    SetBit(word, 4, 9, true);
    SetBit(word, 4, 0, false);
    EXPECT_EQ(word[0], 0xFE);
    EXPECT_EQ(word[1], 0x02);
    EXPECT_EQ(word[2], 0xA5);
    EXPECT_TRUE(GetBit(word, 4, 9));
    // Bit 30 is bit 6 of byte 3, which 0x5A has set, while bit 31 is its clear top bit.
    EXPECT_TRUE(GetBit(word, 4, 30));
    EXPECT_FALSE(GetBit(word, 4, 31));
    // Bytes the buffer does not hold read as zero and are never written.
    EXPECT_FALSE(GetBit(word, 1, 9));
    // With a length of 1, byte 1 lies outside, so the 0x02 written earlier survives.
    SetBit(word, 1, 9, false);
    EXPECT_EQ(word[1], 0x02);
}
