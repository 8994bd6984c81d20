// Text forms of a data item: raw value <-> text for every type and format.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "CharCodes.h"
#include "DataItem.h"
#include "FormatSettings.h"
#include "NumberText.h"
#include "PackedDateTime.h"

namespace {

// Bounds for the F32 and F64 results of TextToValue, so that text beyond the type's range gives
// the largest value of that sign.
constexpr double F32Limit = 3.4e38;
constexpr double F64Limit = 1.7e308;

// Writes the lowest ADigits digits of AValue from the right, each ABitsPerDigit bits wide, and
// pads with '0'; higher bits are dropped. Example: 0x2A with 2 digits of 4 bits gives "2a", with 8
// digits of 1 bit "00101010".
std::string DigitsOf(uint64_t AValue, int ADigits, int ABitsPerDigit) {
    static const char Digits[] = "0123456789abcdef";
    std::string text(static_cast<size_t>(ADigits), '0');
    const uint64_t mask = (uint64_t{1} << ABitsPerDigit) - 1;
    for (int i = ADigits - 1; i >= 0; --i, AValue >>= ABitsPerDigit)
        text[static_cast<size_t>(i)] = Digits[AValue & mask];
    return text;
}

// Octal of the magnitude with a "0" prefix and a minus before it for negatives: -8 gives "-010", 0
// gives "00".
std::string OctalText(int64_t AValue) {
    // Negated in unsigned arithmetic so that the most negative int64 does not overflow.
    uint64_t magnitude =
        AValue < 0 ? uint64_t{0} - static_cast<uint64_t>(AValue) : static_cast<uint64_t>(AValue);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + (magnitude & 7)));
        magnitude >>= 3;
    } while (magnitude != 0);
    return (AValue < 0 ? "-0" : "0") + digits;
}

} // namespace

std::string TDataItem::NormalizeDecimal(const std::string& AText) const {
    std::string text = AText;
    const char separator = DefaultFormatSettings().DecimalSeparator;
    // Both '.' and ',' become the regional separator, so either may be typed: "1,5" with separator
    // '.' reads as "1.5".
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '.' || c == ','; }, separator);
    return text;
}

std::string TDataItem::FloatValueToText(int APrecision, double ARaw) const {
    // Shown value is raw * FMulDiv + FOffset in long double; FDigits >= 0 fixes the decimals,
    // otherwise APrecision significant digits are used.
    const long double shown = static_cast<long double>(ARaw) * FMulDiv + FOffset;
    const char separator = DefaultFormatSettings().DecimalSeparator;
    return FDigits >= 0 ? FormatFloatFixed(shown, FDigits, separator)
                        : FormatFloatGeneral(shown, APrecision, separator);
}

std::string TDataItem::IntValueToText(int64_t ARaw) const {
    return std::to_string(ARaw);
}

// With MulDiv 0 every raw value shows as Offset, so no raw value answers a text; it reads as
// raw 0 rather than dividing by zero. Results beyond the double range are limited to it.
double TDataItem::TextToFloatValue(const std::string& AText) const {
    double number = 0.0;
    // Unreadable text reads as 0 and is then scaled like any other number.
    if (!TryTextToFloat(NormalizeDecimal(AText), DefaultFormatSettings().DecimalSeparator, number))
        number = 0.0;
    if (FMulDiv == 0.0)
        return 0.0;
    // Inverse of FloatValueToText: with MulDiv 0.1 and Offset 5, text "7.5" gives (7.5 - 5) / 0.1
    // = 25.
    const long double raw = (static_cast<long double>(number) - FOffset) / FMulDiv;
    // NaN is caught before the clamp, which cannot order it.
    if (std::isnan(raw))
        return 0.0;
    return static_cast<double>(std::clamp<long double>(raw, -DBL_MAX, DBL_MAX));
}

int64_t TDataItem::TextToIntValue(const std::string& AText) const {
    int64_t value = 0;
    return TryTextToInt64(AText, value) ? value : 0;
}

// AValue is the raw value; floats and scaled integers show their scaled value, the other integer
// formats the raw value rounded half to even.
std::string TDataItem::ValueToText(double AValue) const {
    const TFormatSettings& settings = DefaultFormatSettings();
    const int size = ElementSize();
    const bool integer = IsIntegerType(FDataType);
    const bool wholeNumber = integer || FDataType == idtVoid;
    switch (FDataType) {
    case idtF32:
        return FloatValueToText(7, AValue);
    case idtF64:
        return FloatValueToText(15, AValue);
    case idtBit:
        // A raw 0.5 rounds half to even to 0 and shows "0"; 1.5 shows "1".
        return RoundHalfEven(AValue) != 0 ? "1" : "0";
    case idtDT: {
        // The raw value is taken as the packed word; UnpackDateTime brings every field into range,
        // so any word gives a valid date.
        const auto packed = static_cast<uint32_t>(RoundHalfEven(AValue));
        const TDateTimeFields fields = UnpackDateTime(packed);
        switch (FFormat) {
        case ifDate:
            return DateText(fields, settings);
        case ifTime:
            return TimeText(fields, settings);
        case ifDateTime:
            return DateText(fields, settings) + " " + TimeText(fields, settings);
        case ifHours:
            return HoursText(packed, settings);
        default:
            return "0";
        }
    }
    default:
        break;
    }
    if (!wholeNumber)
        return "0";
    const int64_t rounded = RoundHalfEven(AValue);
    switch (FFormat) {
    case ifDec:
        // An integer with ReCalc shows its scaled value with 7 significant digits, like an F32.
        if (integer && ReCalc())
            return FloatValueToText(7, AValue);
        return IntValueToText(rounded);
    case ifHex:
        // Two hex digits per byte of the element; only a single value gets "0x". A 2-byte element
        // holding -1 gives "0xffff", since the bits above the element are cut off.
        return (FCount <= 1 ? "0x" : "") + DigitsOf(static_cast<uint64_t>(rounded), 2 * size, 4);
    case ifBin:
        // Eight binary digits per byte; the "b" suffix again only for a single value.
        return DigitsOf(static_cast<uint64_t>(rounded), 8 * size, 1) + (FCount <= 1 ? "b" : "");
    case ifOct:
        return OctalText(rounded);
    case ifAscii:
        return integer ? CharCodesToText(static_cast<uint64_t>(rounded), size) : "0";
    default:
        return "0";
    }
}

// Inverse of ValueToText: returns the raw value to store, limited to what the data type can hold.
double TDataItem::TextToValue(const std::string& AText) const {
    const TFormatSettings& settings = DefaultFormatSettings();
    const int size = ElementSize();
    const bool integer = IsIntegerType(FDataType);
    // Clamps an integer to the type's range before it becomes a double, e.g. 300 for an 8-bit
    // unsigned type gives that type's maximum.
    const auto Limited = [this](int64_t AValue) {
        return static_cast<double>(std::clamp(AValue, DataTypeIntMin(FDataType), DataTypeIntMax(FDataType)));
    };
    switch (FDataType) {
    case idtF32:
        // Narrowed to float so the returned double holds exactly what an F32 can store.
        return static_cast<float>(std::clamp(TextToFloatValue(AText), -F32Limit, F32Limit));
    case idtF64:
        return std::clamp(TextToFloatValue(AText), -F64Limit, F64Limit);
    case idtBit:
        // Only the exact text "0" gives 0; any other text gives 1.
        return AText == "0" ? 0.0 : 1.0;
    case idtDT: {
        TDateTimeFields fields;
        switch (FFormat) {
        case ifDate:
            return TryTextToDate(AText, settings, fields) ? PackDateTime(fields) : 0.0;
        case ifTime:
            return TryTextToTime(AText, settings, fields) ? PackDateTime(fields) : 0.0;
        case ifDateTime:
            return TryTextToDateTime(AText, settings, fields) ? PackDateTime(fields) : 0.0;
        case ifHours:
            return TextToHours(AText, settings);
        default:
            return 0.0;
        }
    }
    default:
        break;
    }
    if (!integer && FDataType != idtVoid)
        return 0.0;
    const bool isSigned = IsSignedIntegerType(FDataType);
    switch (FFormat) {
    case ifDec:
        // A scaled number keeps its fraction for ValueToData to round, but is limited to the
        // type so that an oversized entry cannot wrap around when stored.
        if (integer && ReCalc())
            return std::clamp(TextToFloatValue(AText), DataTypeMin(FDataType), DataTypeMax(FDataType));
        return Limited(TextToIntValue(AText));
    case ifHex:
        // Read with the element's digit count, bit width and the type's signedness, then clamped
        // like the other integer formats.
        return Limited(FromTwosComplement(ReadHexDigits(AText, 2 * size), 8 * size, isSigned));
    case ifBin:
        return Limited(FromTwosComplement(ReadBinDigits(AText, 8 * size), 8 * size, isSigned));
    case ifOct:
        // Octal is read without the element's width and relies on Limited alone.
        return Limited(ReadOctDigits(AText));
    case ifAscii:
        return integer ? Limited(static_cast<int64_t>(TextToCharCodes(AText, size))) : 0.0;
    default:
        return 0.0;
    }
}
