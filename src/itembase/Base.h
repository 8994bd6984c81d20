#pragma once
// Device addresses and the vocabulary of data items (usage, data type, text format), shared
// by the items and the communication kernel. Pure functions on immutable tables: safe to call
// from any thread.

#include <cstdint>
#include <string>

#include "Types.h"

// A byte address in the device's memory; Offset is the bit number 0..31 of a bit variable or
// AddressWholeBytes for a variable made of whole bytes.
struct TAddress {
    uint32_t Value = 0;
    uint8_t Offset = 0;

    bool operator==(const TAddress&) const = default;
};

constexpr uint8_t AddressWholeBytes = 32;

TAddress MakeAddress(uint32_t AValue, uint8_t AOffset);
// "0x" and six upper-case hex digits (the low six of longer addresses); ".bit" for a bit item.
std::string AddressToText(const TAddress& AAddress, bool AIsBit);
// "addr" gives whole bytes, "addr.bit" a bit number limited to 0..31; each part is decimal or
// hexadecimal with "0x"/"$", and a part that does not read counts as 0.
TAddress TextToAddress(const std::string& AText);

enum TItemUsage : int { iuCaption = 0, iuParam = 1, iuValue = 2 };

enum TItemDataType : int {
    idtI8 = 0,
    idtU8 = 1,
    idtI16 = 2,
    idtU16 = 3,
    idtI32 = 4,
    idtU32 = 5,
    idtDT = 6,
    idtF32 = 7,
    idtF64 = 8,
    idtBit = 9,
    idtVoid = 10,
};

enum TItemFormat : int {
    ifDec = 0,
    ifHex = 1,
    ifBin = 2,
    ifOct = 3,
    ifAscii = 4,
    ifDate = 5,
    ifTime = 6,
    ifDateTime = 7,
    ifHours = 8,
    ifEdit = 9,
    ifToggle = 10,
};

constexpr int ItemUsageCount = 3;
constexpr int ItemDataTypeCount = 11;
constexpr int ItemFormatCount = 11;

// Names by value; a number outside the table is limited to it first.
std::string UsageShortName(int AUsage);
std::string UsageLongName(int AUsage);
std::string DataTypeShortName(int ADataType);
std::string DataTypeLongName(int ADataType);
std::string FormatShortName(int AFormat);
std::string FormatLongName(int AFormat);

// Values by long name, case-insensitive; any other text gives the first value of the table.
TItemUsage UsageFromName(const std::string& AName);
TItemDataType DataTypeFromName(const std::string& AName);
TItemFormat FormatFromName(const std::string& AName);

// Element size in bytes; a bit item's size follows its bit (BitDataSize). A value outside the
// enumeration has size 0 and range 0..0.
int DataTypeSize(TItemDataType ADataType, uint8_t ABitOffset = 0);
double DataTypeMin(TItemDataType ADataType);
double DataTypeMax(TItemDataType ADataType);
// Integer raw range for the types read as integers (everything but the floats).
int64_t DataTypeIntMin(TItemDataType ADataType);
int64_t DataTypeIntMax(TItemDataType ADataType);
bool IsIntegerType(TItemDataType ADataType); // idtI8..idtU32
bool IsSignedIntegerType(TItemDataType ADataType);
TItemFormat FirstFormat(TItemDataType ADataType);
TItemFormat LastFormat(TItemDataType ADataType);

// A bit variable lives in the smallest little-endian word holding its bit: 1, 2 or 4 bytes
// (a number above 31 counts as 31).
int BitDataSize(uint8_t ABitOffset);
// Bit ABitOffset of the little-endian word at AData; bytes missing from AData read as zero.
bool GetBit(const uint8_t* AData, size_t ASize, uint8_t ABitOffset);
// Sets or clears that one bit, leaving the word's other bits; does nothing beyond ASize.
void SetBit(uint8_t* AData, size_t ASize, uint8_t ABitOffset, bool AValue);
