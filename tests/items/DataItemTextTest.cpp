/*
 * Table-driven tests of how a TDataItem turns raw numbers into text and back, for every data type
 * and format. ValueToText formats a raw value using the item's type, format, count, scaling
 * (MulDiv, Offset) and digits. TextToValue parses text into a raw value kept within the type.
 * SetValueAsText and GetValueAsText do the same through the item's stored bytes. Each case builds
 * a fresh item with Configure from a TItemSetup, and a TScopedFormatSettings fixes the decimal
 * separator and date settings for its scope. Expected texts are written with '.', and
 * WithSeparator adapts them to the separator in force.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "DataItem.h"
#include "ItemTestSupport.h"

namespace {

// One table row's item settings; fields left out of a brace initializer keep these defaults, so
// {idtU8, ifHex} means count 1, no scaling and Digits -1.
struct TItemSetup {
    TItemDataType Type = idtI16;
    TItemFormat Format = ifDec;
    int Count = 1;
    double MulDiv = 1.0;
    double Offset = 0.0;
    // With -1 the tables expect only the decimals the value needs (7200 / 3600 shows "2"), while 0
    // or more fixes the number of decimals shown (Digits 0 shows 23.5 as "24").
    int Digits = -1;
};

// Every test calls this on a new item before converting, so no setting carries over from an
// earlier row.
void Configure(TDataItem& AItem, const TItemSetup& ASetup) {
    AItem.SetDataType(ASetup.Type);
    AItem.SetFormat(ASetup.Format);
    AItem.SetCount(ASetup.Count);
    AItem.SetMulDiv(ASetup.MulDiv);
    AItem.SetOffset(ASetup.Offset);
    AItem.SetDigits(ASetup.Digits);
}

// Replaces every '.', so "1.234568E8" becomes "1,234568E8" under a ',' separator; text without a
// '.' comes back unchanged.
std::string WithSeparator(std::string AText, char ASeparator) {
    std::replace(AText.begin(), AText.end(), '.', ASeparator);
    return AText;
}

// Packed date and time fields.
uint32_t Packed(uint32_t AYearBits, uint32_t AMonthBits, uint32_t ADayBits, uint32_t AHour = 0,
                uint32_t AMinute = 0, uint32_t ASecond = 0) {
    // Field layout from the top: year bits from 26, month from 22, day from 17, hour from 12,
    // minute from 6, second in the low 6 bits. The date tests store 13 December 2026 as Packed(26,
    // 11, 12), so year counts from 2000 and month and day count from 0. Six year bits explain the
    // 2063 limit.
    return AYearBits << 26 | AMonthBits << 22 | ADayBits << 17 | AHour << 12 | AMinute << 6 | ASecond;
}

} // namespace

// Every row is checked under both separators, so formatting must depend on the active settings and
// nothing else.
TEST(DataItemText, ValueToTextInBothDecimalLocales) {
    struct TCase {
        TItemSetup Setup;
        double Raw;
        const char* Text; // written with "."; the "," locale expects "," in its place
    };
    // Among the rows: MulDiv 0.1 turns raw 235 into 23.5 at one digit and 24 at zero digits. Hex
    // and binary pad to the type's width and drop their "0x" or "b" when Count is above 1. Signed
    // types show the two's complement bits of -1. Unscaled floats switch to E notation for very
    // large or small magnitudes. The unknown type value 11 gives "0".
    const TCase cases[] = {
        {{idtI16, ifDec, 1, 0.1, 0, 1}, 235, "23.5"},
        {{idtI16, ifDec, 1, 0.1, 0, -1}, 235, "23.5"},
        {{idtI16, ifDec, 1, 0.1, 0, 0}, 235, "24"},
        {{idtI16, ifDec, 1, 1, 0.00004, 1}, 235, "235"}, // no rescaling within 0.00005
        {{idtI16, ifDec, 1, 1, 0.5, -1}, 235, "235.5"},
        {{idtI32, ifDec, 1, 1.0 / 3600, 0, 1}, 5400, "1.5"},
        {{idtI32, ifDec, 1, 1.0 / 3600, 0, -1}, 7200, "2"},
        {{idtI16, ifDec, 1, 1, 0, 1}, -300, "-300"},
        {{idtVoid, ifDec, 1, 0.1, 0, 1}, 235, "235"}, // never scaled
        {{idtU8, ifHex, 1}, 255, "0xff"},
        {{idtU8, ifHex, 2}, 255, "ff"},
        {{idtU16, ifHex, 1}, 255, "0x00ff"},
        {{idtI16, ifHex, 1}, -1, "0xffff"},
        {{idtVoid, ifHex, 1}, 1, "0x00000001"},
        {{idtU8, ifBin, 1}, 5, "00000101b"},
        {{idtU8, ifBin, 3}, 5, "00000101"},
        {{idtI8, ifBin, 1}, -1, "11111111b"},
        {{idtU8, ifOct, 1}, 8, "010"},
        {{idtU8, ifOct, 1}, 0, "00"},
        {{idtI8, ifOct, 1}, -8, "-010"},
        {{idtU16, ifAscii, 1}, 0x4241, "AB"},
        {{idtF32, ifDec, 1}, static_cast<float>(0.1), "0.1"},
        {{idtF32, ifDec, 1}, 123456789, "1.234568E8"},
        {{idtF64, ifDec, 1}, 0.1, "0.1"},
        {{idtF64, ifDec, 1}, 1e20, "1E20"},
        {{idtF64, ifDec, 1}, 1.5e-6, "1.5E-6"},
        {{idtF64, ifDec, 1}, 0.00001, "0.00001"},
        {{idtF64, ifDec, 1}, 123456789012345.0, "123456789012345"},
        {{idtF64, ifDec, 1, 1, 0, 0}, 2.5, "3"}, // fixed point rounds half away from zero
        {{idtF64, ifDec, 1, 1, 0, 0}, -2.5, "-3"},
        {{idtF64, ifDec, 1, 1, 0, 1}, -0.04, "0.0"},
        {{idtF64, ifDec, 1, 1, 0, 2}, 9.999, "10.00"},
        {{idtF64, ifDec, 1}, NAN, "NAN"},
        {{idtBit, ifEdit, 1}, 0.4, "0"},
        {{idtBit, ifToggle, 1}, 3, "1"},
        {{static_cast<TItemDataType>(11), ifDec, 1}, 5, "0"},
    };
    // Each pass holds one separator; the settings object ends with the pass, so the second pass
    // starts from ','.
    for (char separator : {'.', ','}) {
        TScopedFormatSettings settings(separator);
        for (const TCase& c : cases) {
            TDataItem item(nullptr);
            Configure(item, c.Setup);
            // The message names type, format, raw value and separator, so a failing row can be
            // found in the table.
            EXPECT_EQ(item.ValueToText(c.Raw), WithSeparator(c.Text, separator))
                << DataTypeShortName(c.Setup.Type) << "/" << FormatShortName(c.Setup.Format) << " raw "
                << c.Raw << " separator " << separator;
        }
    }
}

// Text is read with either '.' or ',' as decimal mark and with surrounding blanks, whatever
// separator is active: 23.4 / 0.1 gives raw 234.
TEST(DataItemText, ScaledTextStoresTheSameRawInBothLocales) {
    for (char separator : {'.', ','}) {
        TScopedFormatSettings settings(separator);
        TDataItem item(nullptr);
        Configure(item, {idtI16, ifDec, 1, 0.1, 0, 1});
        // The same item takes all three texts; each store must overwrite sample 0 with 234.
        for (const char* text : {"23.4", "23,4", " 23.4 "}) {
            item.SetValueAsText(0, text);
            EXPECT_EQ(item.GetValue(0), 234) << text << " separator " << separator;
        }
        // Reading back formats with the active separator only, though both marks are accepted on
        // input.
        item.SetValue(0, 235);
        EXPECT_EQ(item.GetValueAsText(0), WithSeparator("23.5", separator));
    }
}

// Only the ',' setting is used, so the '.' and ',' in the rows test parsing, not the locale.
TEST(DataItemText, TextToValueReadersAndLimits) {
    TScopedFormatSettings settings(',');
    struct TCase {
        TItemSetup Setup;
        const char* Text;
        double Raw;
    };
    // Out-of-range integers saturate at the type's limits instead of wrapping. Decimal text with
    // trailing junk gives 0, while hex, binary and octal read up to the first invalid digit
    // ("0x1g2" gives 1). Hex accepts 0x, x, X, a trailing h and a leading $. A signed hex or
    // binary value takes its two's complement ("0x80" as I8 is -128). ASCII packs the first
    // character into the low byte. Floats saturate, and inf or nan give 0. A bit reads 0 only from
    // "0".
    const TCase cases[] = {
        {{idtU8, ifDec}, "300", 255},
        {{idtU8, ifDec}, "-5", 0},
        {{idtU8, ifDec}, " 42 ", 42},
        {{idtU8, ifDec}, "12abc", 0},
        {{idtU8, ifDec}, "4.5", 0}, // plain integers only when unscaled
        {{idtI32, ifDec}, "99999999999999999999999", 2147483647},
        {{idtVoid, ifDec}, "4294967296", 4294967295.0},
        {{idtI16, ifDec, 1, 0.1, 0, 1}, "99999", 32767}, // a scaled entry is limited, not wrapped
        {{idtI16, ifDec, 1, 0.1, 0, 1}, "2.25", 22.5},   // rounding is left to storing
        {{idtI16, ifDec, 1, 0, 5, 1}, "5", 0},           // MulDiv 0 gives raw 0, never inf or NaN
        {{idtU8, ifHex}, "0xfff", 255},
        {{idtU8, ifHex}, "0x00ff", 255},
        {{idtU8, ifHex}, "1Fh", 31},
        {{idtU8, ifHex}, "$1F", 31},
        {{idtU8, ifHex}, "0x1g2", 1},
        {{idtU8, ifHex}, "zz", 0},
        {{idtI8, ifHex}, "0x7f", 127},
        {{idtI8, ifHex}, "0x80", -128},
        {{idtI8, ifHex}, "xff", -1},
        {{idtI16, ifHex}, "X8000", -32768},
        {{idtVoid, ifHex}, "0xFFFFFFFFFF", 4294967295.0},
        {{idtI8, ifBin}, "11111111", -1},
        {{idtU8, ifBin}, "101b", 5},
        {{idtU8, ifBin}, "0001111111111", 255},
        {{idtU8, ifBin}, "12", 1},
        {{idtU8, ifOct}, "010", 8},
        {{idtI8, ifOct}, "-010", -8},
        {{idtU8, ifOct}, "-1", 0},
        {{idtU16, ifOct}, "7777777", 65535},
        {{idtU16, ifOct}, "9", 0},
        {{idtU16, ifAscii}, "AB", 0x4241},
        {{idtU16, ifAscii}, "ABC", 0x4241},
        {{idtU8, ifAscii}, "", 0},
        {{idtI8, ifAscii}, "\xff", 127},
        {{idtF32, ifDec}, "1e39", static_cast<float>(3.4e38)},
        {{idtF32, ifDec}, "0.1", static_cast<float>(0.1)},
        {{idtF64, ifDec}, "1e400", 1.7e308},
        {{idtF64, ifDec}, "-1e400", -1.7e308},
        {{idtF64, ifDec}, "1e-400", 0},
        {{idtF64, ifDec}, "inf", 0},
        {{idtF64, ifDec}, "nan", 0},
        {{idtF64, ifDec}, "1,5E3", 1500},
        {{idtBit, ifEdit}, "0", 0},
        {{idtBit, ifEdit}, "", 1},
        {{idtBit, ifEdit}, "1", 1},
        {{idtBit, ifEdit}, "x", 1},
        {{static_cast<TItemDataType>(11), ifDec}, "5", 0},
    };
    // Compares TextToValue's unrounded double directly, which is why the scaled "2.25" row can
    // expect 22.5.
    for (const TCase& c : cases) {
        TDataItem item(nullptr);
        Configure(item, c.Setup);
        EXPECT_EQ(item.TextToValue(c.Text), c.Raw)
            << DataTypeShortName(c.Setup.Type) << "/" << FormatShortName(c.Setup.Format) << " \"" << c.Text
            << "\"";
    }
}

// Each text goes into the item's bytes and must come back character for character. That covers the
// I16 sign bit, a full 32-bit binary width, a negative octal value, a non-printable ASCII byte and
// float precision.
TEST(DataItemText, TextRoundTripsThroughStoredBytes) {
    TScopedFormatSettings settings('.');
    struct TCase {
        TItemSetup Setup;
        const char* Text;
    };
    const TCase cases[] = {
        {{idtI16, ifHex}, "0x8000"},
        {{idtU32, ifBin}, "00000000000000000000000000000101b"},
        {{idtI32, ifOct}, "-0777"},
        {{idtU32, ifAscii}, "ab\x01z"},
        {{idtF32, ifDec}, "-1.25E-7"},
        {{idtF64, ifDec}, "3.14159265358979"},
        {{idtI16, ifDec, 1, 0.1, 0, 1}, "-12.3"},
    };
    for (const TCase& c : cases) {
        TDataItem item(nullptr);
        Configure(item, c.Setup);
        item.SetValueAsText(0, c.Text);
        EXPECT_EQ(item.GetValueAsText(0), c.Text);
    }
}

// Day-month-year order with '/' and ':' separators. Any text that is not a valid date or time
// stores 0, which shows as 01/01/2000.
TEST(DataItemText, PackedDatesAndTimes) {
    TScopedFormatSettings settings('.', doDMY, '/', ':');
    struct TCase {
        TItemFormat Format;
        const char* Text;
        const char* Shown;
    };
    // Two-digit years read as 20xx ("1/2/24" is 2024), and missing time parts become zero. ifHours
    // keeps minutes and seconds at 59 at most, and an unreadable hour field becomes 0. A lone "12"
    // reads as nothing at all.
    const TCase cases[] = {
        {ifDate, "13/12/2026", "13/12/2026"},
        {ifDate, "1/2/24", "01/02/2024"},
        {ifDate, "29/02/2024", "29/02/2024"},
        {ifDate, "01/01/2070", "01/01/2063"}, // year limited to what the bits hold
        {ifDate, "31/02/2024", "01/01/2000"}, // not a date: 0
        {ifDate, "13/13/2026", "01/01/2000"},
        {ifDate, "garbage", "01/01/2000"},
        {ifTime, "23:59:58", "23:59:58"},
        {ifTime, "7:05", "07:05:00"},
        {ifTime, "24:00", "00:00:00"},
        {ifDateTime, "13/12/2026 08:30:15", "13/12/2026 08:30:15"},
        {ifDateTime, "13/12/2026", "13/12/2026 00:00:00"},
        {ifDateTime, "13/12/2026 99:00", "01/01/2000 00:00:00"},
        {ifHours, "1234:05:06", "1234:05:06"},
        {ifHours, "12", "0:00:00"},
        {ifHours, "5:7", "5:07:00"},
        {ifHours, "x:30:15", "0:30:15"},
        {ifHours, "3:99:99", "3:59:59"},
        {ifHours, "70000:00:00", "4464:00:00"}, // hour count kept to 16 bits
    };
    for (const TCase& c : cases) {
        TDataItem item(nullptr);
        Configure(item, {idtDT, c.Format});
        item.SetValueAsText(0, c.Text);
        EXPECT_EQ(item.GetValueAsText(0), c.Shown) << FormatShortName(c.Format) << " \"" << c.Text << "\"";
    }

    TDataItem item(nullptr);
    Configure(item, {idtDT, ifTime});
    // Only the time fields are set: 10 << 12 | 20 << 6 | 30.
    EXPECT_EQ(item.TextToValue("10:20:30"), Packed(0, 0, 0, 10, 20, 30)); // date bits 0
    item.SetFormat(ifHours);
    // ifHours places the hour count from bit 12 upward (×4096), over the same minute and second
    // fields; hence 70000 hours above show as 70000 − 65536 = 4464.
    EXPECT_EQ(item.TextToValue("1234:05:06"), 1234.0 * 4096 + 5 * 64 + 6);
    item.SetFormat(ifDateTime);
    // Fields out of range are brought into range before showing.
    EXPECT_EQ(item.ValueToText(Packed(24, 13, 0)), "01/02/2024 00:00:00");
    // Each field wraps by its own range without carrying: day 30 (the 31st) in a 28-day February
    // gives the 3rd, 25 hours gives 1, 61 minutes gives 1 and 63 seconds gives 3.
    EXPECT_EQ(item.ValueToText(Packed(23, 1, 30, 25, 61, 63)), "03/02/2023 01:01:03");
}

// Both reading and showing follow the active date order and separator.
TEST(DataItemText, DatesFollowTheRegionalOrder) {
    struct TCase {
        TDateOrder Order;
        char Separator;
        const char* Text;
    };
    const TCase cases[] = {
        {doMDY, '-', "12-13-2026"}, {doYMD, '.', "2026.12.13"}, {doDMY, '.', "13.12.2026"}};
    for (const TCase& c : cases) {
        TScopedFormatSettings settings(',', c.Order, c.Separator);
        TDataItem item(nullptr);
        Configure(item, {idtDT, ifDate});
        item.SetValueAsText(0, c.Text);
        // All three forms of 13 December 2026 must store the same packed value.
        EXPECT_EQ(item.GetValue(0), Packed(26, 11, 12)) << c.Text;
        EXPECT_EQ(item.GetValueAsText(0), c.Text);
    }
}

// Every type and allowed format, scalar and array, against hostile text and extreme raw
// values: nothing throws, stored values stay finite and within the type.
TEST(DataItemText, HostileInputNeverBreaksAConversion) {
    // The ',' setting makes "," and "1,2,3" decimal-mark cases.
    TScopedFormatSettings settings(',');
    // Lone signs, prefixes and suffixes without digits, separators only, 400-digit numbers that
    // overflow every type, and NUL and high bytes.
    const std::string texts[] = {"",
                                 "-",
                                 "+",
                                 "+-1",
                                 "e",
                                 ".",
                                 ",",
                                 "1e999",
                                 "-1e999",
                                 "nan",
                                 "inf",
                                 "-inf",
                                 "0x",
                                 "$",
                                 "x",
                                 "h",
                                 "b",
                                 "::",
                                 "1:",
                                 ":1:",
                                 "//",
                                 "1/1",
                                 "1/1/1/1",
                                 std::string(400, '9'),
                                 std::string(400, '7'),
                                 "-" + std::string(400, '1'),
                                 std::string("\0\xff\xfe", 3),
                                 "1,2,3",
                                 "1..2",
                                 "0x-1",
                                 "- 5",
                                 "5 5"};
    // Raw values include both infinities, NaN, a value past 32 bits and a fraction.
    const double raws[] = {0, -1, 1e308, -1e308, INFINITY, -INFINITY, NAN, 4294967296.0, 0.5};
    for (int type = 0; type <= ItemDataTypeCount; ++type) {
        const auto t = static_cast<TItemDataType>(type);
        for (int format = FirstFormat(t); format <= LastFormat(t); ++format) {
            for (int count : {1, 2}) {
                // MulDiv 1e-300 divides parsed text into enormous raw values, so saturation of
                // scaled entries is exercised for every type.
                for (double mulDiv : {1.0, 1e-300}) {
                    TDataItem item(nullptr);
                    Configure(item, {t, static_cast<TItemFormat>(format), count, mulDiv});
                    for (const std::string& text : texts) {
                        item.SetValueAsText(0, text);
                        const double v = item.GetValue(0);
                        EXPECT_TRUE(std::isfinite(v)) << type << "/" << format << " \"" << text << "\"";
                        // The type bounds are only checked for known types; the unknown type is
                        // held only to finite values.
                        if (type < ItemDataTypeCount) {
                            EXPECT_GE(v, DataTypeMin(t)) << type << "/" << format << " \"" << text << "\"";
                            EXPECT_LE(v, DataTypeMax(t)) << type << "/" << format << " \"" << text << "\"";
                        }
                    }
                    // Every raw value, including NaN and the infinities, must still give some
                    // non-empty text.
                    for (double raw : raws)
                        EXPECT_FALSE(item.ValueToText(raw).empty()) << type << "/" << format << " " << raw;
                }
            }
        }
    }
}
