/*
 * Table-driven checks of the lenient number parsing, clamping with a unit and time-of-day rules
 * used by settings fields; each pair of parallel functions must give the same result for every
 * row.
 */
#include <gtest/gtest.h>

#include "FieldRules.h"

// Only an optional sign and digits, optionally followed by a unit or space, parse; "12.5 W", "1
// 500 W", "5a5" and "2147483648", one past INT32_MAX, all give 0.
TEST(FieldRules, LenientNumbers) {
    struct Case {
        const char* Text;
        int32_t Expected;
    } cases[] = {
        {"500 W", 500}, {"-100 W", -100}, {"1500Wh", 1500}, {"36 °C", 36}, {"+7 s", 7},
        {"12.5 W", 0},  {"1 500 W", 0},   {"W", 0},         {"", 0},        {"abc", 0},
        {"5a5", 0},     {"-", 0},         {"2147483647", 2147483647},       {"-2147483648", INT32_MIN},
        {"2147483648", 0}, {"99999999999999999999 W", 0}, {" 42", 42},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String2PowerEnergy(c.Text), c.Expected) << c.Text;
        EXPECT_EQ(String2Integer(c.Text), c.Expected) << c.Text;
    }
}

// Unparsable text counts as 0 before clamping, so "abc" in [10, 10000] gives "10 W", and Ext
// replaces any unit typed in the text.
TEST(FieldRules, ClampAndFormat) {
    struct Case {
        const char* Text;
        const char* Ext;
        int32_t Min, Max;
        const char* Expected;
    } cases[] = {
        {"abc", "W", 10, 10000, "10 W"},     {"20000", "W", 10, 10000, "10000 W"},
        {"-5 W", "W", 10, 10000, "10 W"},    {"800 W", "W", 10, 500, "500 W"},
        {"1", "s", 2, 28800, "2 s"},         {"30000 s", "s", 2, 28800, "28800 s"},
        {"30000", "s", 2, 7200, "7200 s"},   {"70000", "Wh", 0, 60000, "60000 Wh"},
        {"-20000", "W", -15000, 1000, "-15000 W"}, {"-100 W", "W", -15000, 1000, "-100 W"},
        // Bounds given the wrong way round still form the interval.
        {"5", "W", 300, 10, "10 W"},         {"400", "W", 300, 10, "300 W"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatPowerEnergyCheck(c.Text, c.Ext, c.Min, c.Max), c.Expected) << c.Text;
        EXPECT_EQ(FormatIntegerCheck(c.Text, c.Ext, c.Min, c.Max), c.Expected) << c.Text;
    }
}

// Hours above 23, minutes or seconds above 59, or a missing part give the default 960; "7:5" is
// 7*60+5 = 425 and prints zero-padded as 7:05.
TEST(FieldRules, TimeOfDay) {
    struct Case {
        const char* Text;
        int32_t Minutes;
        const char* Formatted;
    } cases[] = {
        {"16:00", 960, "16:00"}, {"7:5", 425, "7:05"},   {"7:05:59", 425, "7:05"}, {"0:00", 0, "0:00"},
        {"23:59:59", 1439, "23:59"}, {" 6:30 ", 390, "6:30"},
        // Not a time: the default (here 16:00) is used.
        {"25:00", 960, "16:00"}, {"x", 960, "16:00"}, {"", 960, "16:00"}, {"7", 960, "16:00"},
        {"7:60", 960, "16:00"}, {"7:05:60", 960, "16:00"}, {"1:2:3:4", 960, "16:00"}, {"-1:00", 960, "16:00"},
        {"7:", 960, "16:00"}, {"123:00", 960, "16:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String2HM(c.Text, 960), c.Minutes) << c.Text;
        EXPECT_EQ(FormatHMCheck(c.Text, 960), c.Formatted) << c.Text;
    }
}

// With '.' as separator a colon is still read, but not the reverse; the fallback 360 prints with
// the given separator as 6.00.
TEST(FieldRules, TimeUsesTheLocaleSeparator) {
    EXPECT_EQ(String2HM("7.05", 0, '.'), 425);
    EXPECT_EQ(String2HM("7:05", 0, '.'), 425);
    EXPECT_EQ(String2HM("7.05", 0, ':'), 0);
    EXPECT_EQ(FormatHMCheck("abc", 360, '.'), "6.00");
}
