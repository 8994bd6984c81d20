/*
 * Name tables, plus one per-type table of size, range and format span, back the item vocabulary.
 * Lookups by number clamp into their table. Lookups by name fall back to index 0. Lookups by data
 * type go through InfoOf, so a value outside the enumeration yields zeros and ifDec. Addresses go
 * to and from text, and TextToAddress leans on TryTextToInt64Auto for decimal, "0x" and "$" parts.
 * GetBit and SetBit find a bit in a little-endian word as byte offset/8, bit offset%8.
 */
#include "Base.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "NumberText.h"

namespace {

template <size_t N> struct TNameTable {
    std::array<const char*, N> Short;
    std::array<const char*, N> Long;
};

// Both rows follow TItemUsage order, so index iuParam (1) gives "par" and "parameter".
constexpr TNameTable<ItemUsageCount> UsageNames{{"cap.", "par", "val"}, {"caption", "parameter", "value"}};

// Each row follows TItemDataType order; entry 9 (idtBit) is "bit" in both rows.
constexpr TNameTable<ItemDataTypeCount> DataTypeNames{
    {"i8", "u8", "i16", "u16", "i32", "u32", "dt", "f32", "f64", "bit", "void"},
    {"1-byte-signed", "1-byte-unsigned", "2-byte-signed", "2-byte-unsigned", "4-byte-signed",
     "4-byte-unsigned", "date and time", "4-byte-float", "8-byte-float", "bit", "void"}};

// A single list serves both the short and the long format names, in TItemFormat order.
constexpr std::array<const char*, ItemFormatCount> FormatWords{
    "dec", "hex", "bin", "oct", "ascii", "date", "time", "date&time", "hours", "edit", "toggle"};

// Clamps instead of failing: -1 gives entry 0 and 99 gives the last entry, so any number yields a
// name.
template <size_t N> const char* NameAt(const std::array<const char*, N>& ATable, int AIndex) {
    return ATable[static_cast<size_t>(std::clamp(AIndex, 0, static_cast<int>(N) - 1))];
}

// Compares the whole of A with the C string B, ignoring ASCII case. "Value" matches "value", but
// "values" and "valu" do not.
bool SameTextNoCase(const std::string& A, const char* B) {
    size_t n = 0;
    for (; B[n] != '\0'; ++n) {
        if (n >= A.size() ||
            std::tolower(static_cast<unsigned char>(A[n])) != std::tolower(static_cast<unsigned char>(B[n])))
            return false;
    }
    return n == A.size();
}

// Returns the first case-insensitive match. An unknown name returns 0, so DataTypeFromName("x")
// gives idtI8 and FormatFromName("x") gives ifDec.
template <size_t N> int IndexOfName(const std::array<const char*, N>& ATable, const std::string& AName) {
    for (size_t i = 0; i < N; ++i)
        if (SameTextNoCase(AName, ATable[i]))
            return static_cast<int>(i);
    return 0;
}

// Per data type: the byte size, the value range, and the first and last TItemFormat the type can
// be shown in.
struct TTypeInfo {
    int Size;
    double Min;
    double Max;
    TItemFormat First;
    TItemFormat Last;
};

// Indexed by TItemDataType.
constexpr std::array<TTypeInfo, ItemDataTypeCount> TypeInfos{{
    {1, -128.0, 127.0, ifDec, ifAscii},
    {1, 0.0, 255.0, ifDec, ifAscii},
    {2, -32768.0, 32767.0, ifDec, ifAscii},
    {2, 0.0, 65535.0, ifDec, ifAscii},
    {4, -2147483648.0, 2147483647.0, ifDec, ifAscii},
    {4, 0.0, 4294967295.0, ifDec, ifAscii},
    {4, 0.0, 4294967295.0, ifDate, ifHours},
    {4, -3.4e38, 3.4e38, ifDec, ifDec},
    {8, -1.7e308, 1.7e308, ifDec, ifDec},
    {1, 0.0, 1.0, ifEdit, ifToggle},
    {4, 0.0, 4294967295.0, ifDec, ifOct},
}};

const TTypeInfo* InfoOf(TItemDataType ADataType) {
    const int i = static_cast<int>(ADataType);
    return (i >= 0 && i < ItemDataTypeCount) ? &TypeInfos[static_cast<size_t>(i)] : nullptr;
}

} // namespace

TAddress MakeAddress(uint32_t AValue, uint8_t AOffset) {
    return TAddress{AValue, AOffset};
}

std::string AddressToText(const TAddress& AAddress, bool AIsBit) {
    char buf[32];
    // The address is masked to 24 bits before printing, so Value 0x1234567 with offset 3 and
    // AIsBit gives "0x234567.3".
    std::snprintf(buf, sizeof buf, "0x%06X", AAddress.Value & 0xFFFFFFu);
    std::string text = buf;
    if (AIsBit)
        text += "." + std::to_string(AAddress.Offset);
    return text;
}

TAddress TextToAddress(const std::string& AText) {
    // Negative or over-wide addresses are limited to the 32-bit address space.
    const auto ReadPart = [](const std::string& APart) -> int64_t {
        int64_t v = 0;
        return TryTextToInt64Auto(APart, v) ? std::clamp<int64_t>(v, 0, UINT32_MAX) : 0;
    };
    // Without a dot, the whole text is the byte address and the offset is AddressWholeBytes; "$FF"
    // gives Value 255. With a dot, "0x10.3" gives Value 16 and offset 3, while "12.40" has its bit
    // limited to 31.
    const size_t dot = AText.find('.');
    if (dot == std::string::npos)
        return MakeAddress(static_cast<uint32_t>(ReadPart(AText)), AddressWholeBytes);
    const int64_t bit = std::clamp<int64_t>(ReadPart(AText.substr(dot + 1)), 0, 31);
    return MakeAddress(static_cast<uint32_t>(ReadPart(AText.substr(0, dot))), static_cast<uint8_t>(bit));
}

std::string UsageShortName(int AUsage) {
    return NameAt(UsageNames.Short, AUsage);
}
std::string UsageLongName(int AUsage) {
    return NameAt(UsageNames.Long, AUsage);
}
std::string DataTypeShortName(int ADataType) {
    return NameAt(DataTypeNames.Short, ADataType);
}
std::string DataTypeLongName(int ADataType) {
    return NameAt(DataTypeNames.Long, ADataType);
}
std::string FormatShortName(int AFormat) {
    return NameAt(FormatWords, AFormat);
}
std::string FormatLongName(int AFormat) {
    return NameAt(FormatWords, AFormat);
}

TItemUsage UsageFromName(const std::string& AName) {
    return static_cast<TItemUsage>(IndexOfName(UsageNames.Long, AName));
}
TItemDataType DataTypeFromName(const std::string& AName) {
    return static_cast<TItemDataType>(IndexOfName(DataTypeNames.Long, AName));
}
TItemFormat FormatFromName(const std::string& AName) {
    return static_cast<TItemFormat>(IndexOfName(FormatWords, AName));
}

int DataTypeSize(TItemDataType ADataType, uint8_t ABitOffset) {
    // A bit item's size depends on its offset: offset 12 needs the 2-byte word.
    if (ADataType == idtBit)
        return BitDataSize(ABitOffset);
    const TTypeInfo* info = InfoOf(ADataType);
    return info ? info->Size : 0;
}

double DataTypeMin(TItemDataType ADataType) {
    const TTypeInfo* info = InfoOf(ADataType);
    return info ? info->Min : 0.0;
}

double DataTypeMax(TItemDataType ADataType) {
    const TTypeInfo* info = InfoOf(ADataType);
    return info ? info->Max : 0.0;
}

int64_t DataTypeIntMin(TItemDataType ADataType) {
    // Float types report 0 here. idtDT gets 0..4294967295 and idtBit gets 0..1 from TypeInfos.
    return (ADataType == idtF32 || ADataType == idtF64) ? 0 : static_cast<int64_t>(DataTypeMin(ADataType));
}

int64_t DataTypeIntMax(TItemDataType ADataType) {
    return (ADataType == idtF32 || ADataType == idtF64) ? 0 : static_cast<int64_t>(DataTypeMax(ADataType));
}

bool IsIntegerType(TItemDataType ADataType) {
    // Relies on idtI8..idtU32 being the contiguous values 0..5. idtDT, idtBit and idtVoid fall
    // outside, although DataTypeIntMin gives them integer ranges.
    return ADataType >= idtI8 && ADataType <= idtU32;
}

bool IsSignedIntegerType(TItemDataType ADataType) {
    return ADataType == idtI8 || ADataType == idtI16 || ADataType == idtI32;
}

TItemFormat FirstFormat(TItemDataType ADataType) {
    const TTypeInfo* info = InfoOf(ADataType);
    return info ? info->First : ifDec;
}

TItemFormat LastFormat(TItemDataType ADataType) {
    const TTypeInfo* info = InfoOf(ADataType);
    return info ? info->Last : ifDec;
}

int BitDataSize(uint8_t ABitOffset) {
    // Offsets 0..7 fit one byte, 8..15 two bytes, and everything from 16 up four bytes, including
    // AddressWholeBytes (32).
    if (ABitOffset < 8)
        return 1;
    if (ABitOffset < 16)
        return 2;
    return 4;
}

bool GetBit(const uint8_t* AData, size_t ASize, uint8_t ABitOffset) {
    if (ABitOffset > 31)
        return false;
    // Offset 10 reads byte 1 with mask 1<<2. With ASize 1 that byte is absent and the result is
    // false.
    const size_t byte = ABitOffset / 8u;
    return byte < ASize && (AData[byte] & (1u << (ABitOffset % 8u))) != 0;
}

void SetBit(uint8_t* AData, size_t ASize, uint8_t ABitOffset, bool AValue) {
    if (ABitOffset > 31)
        return;
    // Uses the same byte and mask as GetBit. An offset over 31, or a byte at or past ASize, leaves
    // AData untouched.
    const size_t byte = ABitOffset / 8u;
    if (byte >= ASize)
        return;
    const auto mask = static_cast<uint8_t>(1u << (ABitOffset % 8u));
    AData[byte] =
        AValue ? static_cast<uint8_t>(AData[byte] | mask) : static_cast<uint8_t>(AData[byte] & ~mask);
}
