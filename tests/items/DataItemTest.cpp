/*
 * Checks TDataItem as an array of elements of a chosen type and usage. Setters keep count, type,
 * format, address bit and limits consistent with each other. Numbers are rounded and packed
 * little-endian into one byte store. Updates reach OnUpdate as three flags, set for a title
 * change, a clamped parameter value and a widened value range. TEventRecorder from ItemTestSupport
 * collects those flag triples, and TScopedFormatSettings is given the decimal separator. Every
 * item is built without a list.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "DataItem.h"
#include "ItemTestSupport.h"

namespace {

// Lets rows spell out the expected store byte by byte, lowest address first.
TDynBytes Bytes(std::initializer_list<uint8_t> AList) {
    return TDynBytes(AList);
}

} // namespace

TEST(DataItem, NewItemDefaults) {
    TScopedFormatSettings settings('.');
    TDataItem item(nullptr);
    EXPECT_EQ(item.DataType(), idtI16);
    EXPECT_EQ(item.Format(), ifDec);
    EXPECT_EQ(item.Usage(), iuValue);
    EXPECT_EQ(item.Count(), 1);
    EXPECT_EQ(item.Values(), Bytes({0, 0}));
    EXPECT_EQ(item.ValueSize(), 2);
    EXPECT_EQ(item.ValueArrayCount(), 1);
    EXPECT_EQ(item.GetValueAsText(0), "0");
    EXPECT_EQ(item.Address(), MakeAddress(0, 0)); // not validated yet
    EXPECT_EQ(item.Digits(), -1);
    EXPECT_TRUE(item.MinMaxCheck());
    EXPECT_EQ(item.Project(), nullptr);
    // The starting colour is one of this set, so only membership is checked.
    const uint32_t colors[] = {0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000,
                               0x0000FF, 0x00FF00, 0xFF0000, 0xFF00FF, 0xFFFF00};
    EXPECT_NE(std::find(std::begin(colors), std::end(colors), item.Color()), std::end(colors));
}

TEST(DataItem, CountIsLimitedAndZeroCountIsSafe) {
    TDataItem item(nullptr);
    // The count is limited to 1024 elements, so 5000 gives 1024 × 2 bytes = 2048.
    item.SetCount(5000);
    EXPECT_EQ(item.Count(), 1024);
    EXPECT_EQ(item.ValueSize(), 2048);
    EXPECT_EQ(item.Values().size(), 2048u);

    // A negative count becomes 0, leaving an empty store: reads give 0 and writes are dropped
    // without an event.
    item.SetCount(-3);
    EXPECT_EQ(item.Count(), 0);
    EXPECT_EQ(item.ValueSize(), 0);
    EXPECT_EQ(item.ValueArrayCount(), 0);
    EXPECT_TRUE(item.GetValueData(0).empty());
    TEventRecorder events(item);
    item.SetValue(0, 5);
    EXPECT_TRUE(events.Events.empty());
    EXPECT_EQ(item.GetValue(0), 0);

    // Unparsable count text keeps the old count, while surrounding spaces are trimmed.
    item.SetCountAsText("junk");
    EXPECT_EQ(item.Count(), 0);
    item.SetCountAsText(" 3 ");
    EXPECT_EQ(item.Count(), 3);
    // GetValueData takes an array number rather than an element number. Array 0 holds all three
    // 2-byte elements, 6 bytes, and there is no array 1.
    EXPECT_EQ(item.GetValueData(0).size(), 6u);
    EXPECT_TRUE(item.GetValueData(1).empty());
    EXPECT_TRUE(item.GetValueData(-1).empty());
}

TEST(DataItem, TypeChangeRevalidatesFormatAndBit) {
    TDataItem item(nullptr);
    item.SetDataType(idtU16);
    item.SetFormat(ifHex);
    // Non-bit types keep offset 32, which prints no bit suffix.
    EXPECT_EQ(item.Address().Offset, 32);

    item.SetDataType(idtDT);
    EXPECT_EQ(item.Format(), ifDate);
    item.SetFormat(ifHex); // not allowed for dates: back to the first format, not the nearer end
    EXPECT_EQ(item.Format(), ifDate);
    item.SetFormat(ifHours);
    // A float allows only ifDec, so ifHours falls back to it.
    item.SetDataType(idtF32);
    EXPECT_EQ(item.Format(), ifDec);

    item.SetDataType(idtBit);
    EXPECT_EQ(item.Format(), ifEdit);
    // A bit item starts at offset 31 and needs 4 bytes; offset 3 then needs only 1, as BitDataSize
    // gives.
    EXPECT_EQ(item.Address().Offset, 31);
    EXPECT_EQ(item.ValueSize(), 4);
    item.SetAddress(MakeAddress(10, 3));
    EXPECT_EQ(item.ValueSize(), 1);
    EXPECT_EQ(item.AddressAsText(), "0x00000A.3");

    item.SetDataType(idtU8);
    // Leaving the bit type resets the offset to 32 and drops the ".3" from the text.
    EXPECT_EQ(item.Address().Offset, 32);
    EXPECT_EQ(item.Format(), ifDec);
    EXPECT_EQ(item.AddressAsText(), "0x00000A");
}

TEST(DataItem, IndexPropertiesFollowTypeAndUsage) {
    TDataItem item(nullptr);
    item.SetDataType(idtDT);
    EXPECT_EQ(item.FormatCount(), 4);
    // The format index counts within the type's own formats, so 10 on a date item is cut to the
    // last, 3, which is ifHours. GetFormatName clamps at both ends, even for INT_MAX and INT_MIN.
    item.SetFormatIndex(10);
    EXPECT_EQ(item.Format(), ifHours);
    EXPECT_EQ(item.FormatIndex(), 3);
    EXPECT_EQ(item.GetFormatName(1), "time");
    EXPECT_EQ(item.GetFormatName(99), "hours");
    EXPECT_EQ(item.GetFormatName(INT_MAX), "hours");
    EXPECT_EQ(item.GetFormatName(INT_MIN), "date");
    // Index 99 is cut to idtVoid, and usage index -4 to iuCaption. A caption offers no data types
    // or formats and ignores type changes.
    item.SetDataTypeIndex(99);
    EXPECT_EQ(item.DataType(), idtVoid);
    item.SetUsageIndex(-4);
    EXPECT_EQ(item.Usage(), iuCaption);
    EXPECT_EQ(item.DataTypeCount(), 0);
    EXPECT_EQ(item.FormatCount(), 0);
    EXPECT_EQ(item.GetDataTypeName(1), "");
    item.SetDataTypeIndex(1); // ignored for a caption
    EXPECT_EQ(item.DataType(), idtVoid);
    // The NL setters take long names in any case, while the AsText getters return short names.
    item.SetUsageAsTextNL("VALUE");
    EXPECT_EQ(item.UsageAsText(), "val");
    item.SetDataTypeAsTextNL("1-byte-signed");
    EXPECT_EQ(item.DataTypeAsText(), "i8");
}

TEST(DataItem, LimitsAreOrderedAndWithinType) {
    TDataItem item(nullptr);
    item.SetUsage(iuParam); // a value item would widen them to its value again
    // A maximum below the minimum is raised to it, and the stored 0 is pulled up into the new
    // range 10..10.
    item.SetMinimum(10);
    item.SetMaximum(5);
    EXPECT_EQ(item.Minimum(), 10);
    EXPECT_EQ(item.Maximum(), 10);
    EXPECT_EQ(item.GetValue(0), 10);

    TDataItem small(nullptr);
    small.SetDataType(idtI8);
    // Limits beyond the type are cut to it, so an i8 keeps -128..127.
    small.SetMaximum(1000);
    EXPECT_EQ(small.Maximum(), 127);
    small.SetMinimum(-1000);
    EXPECT_EQ(small.Minimum(), -128);
}

TEST(DataItem, StoringRoundsHalfToEvenAndTruncates) {
    struct TCase {
        TItemDataType Type;
        double Value;
        TDynBytes Stored;
    };
    // Storing rounds half to even (2.5 gives 2, 3.5 gives 4, -2.5 gives -2), then keeps only the
    // low bytes. So 300 in a byte is 300 − 256 = 44, -1 is 255 and 128 in an i8 is 0x80, while NaN
    // stores 0. Floats are stored as their little-endian IEEE 754 pattern.
    const TCase cases[] = {
        {idtI16, 2.5, Bytes({2, 0})},
        {idtI16, 3.5, Bytes({4, 0})},
        {idtI16, -2.5, Bytes({0xFE, 0xFF})},
        {idtI16, 2.4999, Bytes({2, 0})},
        {idtU8, 300, Bytes({44})},
        {idtU8, -1, Bytes({255})},
        {idtI8, 128, Bytes({0x80})},
        {idtU32, 0x12345678, Bytes({0x78, 0x56, 0x34, 0x12})},
        {idtI32, -2, Bytes({0xFE, 0xFF, 0xFF, 0xFF})},
        {idtU8, NAN, Bytes({0})},
        {idtU16, 1e30, Bytes({0xFF, 0xFF})}, // saturates at the 64-bit range, then truncates
        {idtF32, 0.5, Bytes({0, 0, 0, 0x3F})},
        {idtF32, 1e39, Bytes({0xFF, 0xFF, 0x7F, 0x7F})}, // largest single, not infinity
        {idtF64, -2.0, Bytes({0, 0, 0, 0, 0, 0, 0, 0xC0})},
    };
    for (const TCase& c : cases) {
        TDataItem item(nullptr);
        item.SetDataType(c.Type);
        item.SetValue(0, c.Value);
        EXPECT_EQ(item.Values(), c.Stored) << DataTypeShortName(c.Type) << " " << c.Value;
    }
}

TEST(DataItem, ElementsAreLittleEndianAndIndexChecked) {
    TDataItem item(nullptr);
    item.SetDataType(idtI16);
    item.SetCount(3);
    // Element i starts at byte i × 2, so -300, which is 0xFED4, lands as D4 FE in bytes 2 and 3.
    item.SetValue(1, -300);
    item.SetValue(2, 7);
    EXPECT_EQ(item.Values(), Bytes({0, 0, 0xD4, 0xFE, 7, 0}));
    EXPECT_EQ(item.GetValue(1), -300);
    // Indexes outside 0..Count−1 read as 0.
    EXPECT_EQ(item.GetValue(3), 0);
    EXPECT_EQ(item.GetValue(-1), 0);

    TDynBytes data = Bytes({1, 2});
    // Element index 3 is outside the count of 3, so the call fails and the data stays untouched.
    EXPECT_FALSE(item.ValueToData(data, 3, 5));
    EXPECT_EQ(data, Bytes({1, 2}));
    // Short data reads as 0 instead of past its end.
    EXPECT_EQ(item.DataToValue(data, 2), 0);
    // A valid write first brings the data to the item's full 6 bytes, zero-filled, then puts 9
    // into element 0.
    EXPECT_TRUE(item.ValueToData(data, 0, 9));
    EXPECT_EQ(data, Bytes({9, 0, 0, 0, 0, 0}));
}

TEST(DataItem, BitItemTouchesOnlyItsBit) {
    TDataItem item(nullptr);
    item.SetDataType(idtBit);
    item.SetAddress(MakeAddress(100, 9));
    // Bit 9 needs two bytes and is bit 1 of the second, which 0xFD has clear.
    ASSERT_EQ(item.ValueSize(), 2);

    TDynBytes word = Bytes({0xFF, 0xFD});
    EXPECT_EQ(item.DataToValue(word, 0), 0);
    // Writing touches only that bit: 1 sets it, 0.4 rounds to 0 and clears it, and -7 sets it
    // again.
    item.ValueToData(word, 0, 1);
    EXPECT_EQ(word, Bytes({0xFF, 0xFF}));
    item.ValueToData(word, 0, 0.4); // rounds to 0
    EXPECT_EQ(word, Bytes({0xFF, 0xFD}));
    item.ValueToData(word, 0, -7);
    EXPECT_EQ(item.DataToValue(word, 0), 1);
}

TEST(DataItem, SetValueEvents) {
    TDataItem item(nullptr);
    TEventRecorder events(item);
    // An unchanged value raises no event unless ForceUpdate is set, and ForceUpdate stays set
    // after the event.
    item.SetValue(0, 0);
    EXPECT_TRUE(events.Events.empty());

    item.SetForceUpdate(true);
    item.SetValue(0, 0);
    ASSERT_EQ(events.Events.size(), 1u);
    EXPECT_EQ(events.Events[0], (TItemEvent{false, false, false}));
    EXPECT_TRUE(item.ForceUpdate());
    item.SetForceUpdate(false);

    // A value item widens its observed range.
    item.SetValue(0, -40);
    // -40 widens the range, so the third flag is set and the minimum follows; 10 lies inside
    // -40..25, so its event has every flag clear.
    EXPECT_EQ(events.Events.back(), (TItemEvent{false, false, true}));
    EXPECT_EQ(item.Minimum(), -40);
    item.SetValue(0, 25);
    EXPECT_EQ(item.Maximum(), 25);
    item.SetValue(0, 10);
    EXPECT_EQ(events.Events.back(), (TItemEvent{false, false, false}));
}

TEST(DataItem, ParameterIsClampedOnlyWithMinMaxCheck) {
    TDataItem item(nullptr);
    item.SetUsage(iuParam);
    item.SetMaximum(100);
    TEventRecorder events(item);

    // With MinMaxCheck on, a parameter's 150 is cut to the maximum of 100 and reported with the
    // second flag. With it off, the value is stored as given and no flag is set.
    item.SetValue(0, 150);
    EXPECT_EQ(item.GetValue(0), 100);
    ASSERT_EQ(events.Events.size(), 1u);
    EXPECT_EQ(events.Events[0], (TItemEvent{false, true, false}));

    item.SetMinMaxCheck(false);
    item.SetValue(0, 150);
    EXPECT_EQ(item.GetValue(0), 150);
    EXPECT_EQ(events.Events.back(), (TItemEvent{false, false, false}));

    // Text (ifAscii) parameters are never clamped.
    item.SetMinMaxCheck(true);
    item.SetDataType(idtU8);
    item.SetFormat(ifAscii);
    item.SetMaximum(10);
    // Character code 65 is stored as given even though the maximum is 10.
    item.SetValue(0, 'A');
    EXPECT_EQ(item.GetValue(0), 'A');
}

TEST(DataItem, ValidationClampsStoredParameterAndNotifies) {
    TDataItem item(nullptr);
    item.SetUsage(iuParam);
    item.SetMaximum(1000);
    item.SetValue(0, 500);
    TEventRecorder events(item);
    // Lowering the maximum re-validates the item. It clamps the stored 500 to 200 and raises one
    // event with the second flag.
    item.SetMaximum(200);
    EXPECT_EQ(item.GetValue(0), 200);
    ASSERT_EQ(events.Events.size(), 1u);
    EXPECT_EQ(events.Events[0], (TItemEvent{false, true, false}));

    // A title change raises the first flag, but only when the text differs.
    item.SetTitle("T");
    EXPECT_EQ(events.Events.back(), (TItemEvent{true, false, false}));
    const size_t n = events.Events.size();
    item.SetTitle("T"); // unchanged: nothing
    EXPECT_EQ(events.Events.size(), n);
}

TEST(DataItem, ValueItemValidationClearsTrigger) {
    TDataItem item(nullptr);
    item.SetTriggerUpdate(true);
    // The validation run caused by SetDigits clears TriggerUpdate on a value item but keeps it on
    // a parameter.
    item.SetDigits(2);
    EXPECT_FALSE(item.TriggerUpdate());

    TDataItem param(nullptr);
    param.SetUsage(iuParam);
    param.SetTriggerUpdate(true);
    param.SetDigits(2);
    EXPECT_TRUE(param.TriggerUpdate());
}

TEST(DataItem, SetterInsideUpdateHandlerDoesNotRecurse) {
    TDataItem item(nullptr);
    int calls = 0;
    item.OnUpdate = [&](TDataItem* ASender, bool, bool, bool) {
        ++calls;
        ASender->SetCount(ASender->Count() + 1);
    };
    // A setter called from within OnUpdate does not call the handler again, so one call raises the
    // count from 1 to 2.
    item.SetDigits(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(item.Count(), 2);
    // The unvalidated element reads as 0 instead of beyond the bytes.
    EXPECT_EQ(item.GetValue(1), 0);
}

TEST(DataItem, ScaleKeepsRatioAndIgnoresZero) {
    TDataItem item(nullptr);
    // Scale 0 is ignored, leaving 1; RescaleRatio relates the last two scales, 3 / 2 = 1.5.
    item.SetScale(0);
    EXPECT_EQ(item.Scale(), 1);
    item.SetScale(2);
    item.SetScale(3);
    EXPECT_EQ(item.Scale(), 3);
    EXPECT_DOUBLE_EQ(item.RescaleRatio(), 1.5);
}

TEST(DataItem, NumericPropertyTextsInBothLocales) {
    for (char separator : {'.', ','}) {
        TScopedFormatSettings settings(separator);
        TDataItem item(nullptr);
        // Decimal text is read with either separator whatever the setting, and printed with the
        // set one. Unparsable text keeps the old value.
        item.SetMulDivAsText("0,1");
        EXPECT_DOUBLE_EQ(item.MulDiv(), 0.1);
        item.SetOffsetAsText("-2.5");
        EXPECT_DOUBLE_EQ(item.Offset(), -2.5);
        EXPECT_EQ(item.MulDivAsText(), std::string("0") + separator + "1");
        item.SetMulDivAsText("abc");
        EXPECT_DOUBLE_EQ(item.MulDiv(), 0.1);
        item.SetMulDivAsText("1e999"); // saturates to a finite number
        EXPECT_TRUE(std::isfinite(item.MulDiv()));

        item.SetAddrOffsetAsText("-16");
        EXPECT_EQ(item.AddrOffset(), -16);
        // A fractional digit count is rejected, leaving -1.
        item.SetDigitsAsText("1.5");
        EXPECT_EQ(item.Digits(), -1);
        // With an address offset of -16, address 0x10 gives an effective address of 16 − 16 = 0.
        item.SetAddressAsText("0x10");
        EXPECT_EQ(item.EffectiveAddress(), 0u);
    }
}

TEST(DataItem, LimitTexts) {
    TScopedFormatSettings settings('.');
    TDataItem item(nullptr);
    item.SetDataType(idtU8);
    // Text limits are cut to the type, so 300 becomes 255. With ifAscii the maximum prints as "-",
    // and minimum text "A" leaves 0.
    item.SetMaximumAsText("300");
    EXPECT_EQ(item.Maximum(), 255);
    EXPECT_EQ(item.MaximumAsText(), "255");
    item.SetFormat(ifAscii);
    EXPECT_EQ(item.MaximumAsText(), "-");
    item.SetMinimumAsText("A");
    EXPECT_EQ(item.Minimum(), 0);
}

TEST(DataItem, WriteValueStoresParametersOnly) {
    TDataItem param(nullptr);
    param.SetUsage(iuParam);
    param.SetMaximum(50);
    TEventRecorder events(param);
    // WriteValue on a parameter stores the clamped value, 80 cut to 50, and notifies with the
    // second flag.
    param.WriteValue(0, 80);
    EXPECT_EQ(param.GetValue(0), 50);
    EXPECT_EQ(events.Events.back(), (TItemEvent{false, true, false}));

    // Without a list there is no communication thread: a value item keeps its bytes.
    TDataItem value(nullptr);
    value.WriteValue(0, 80);
    EXPECT_EQ(value.GetValue(0), 0);
}
