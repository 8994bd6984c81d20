/*
 * Implements the item's attributes and its value storage. Attribute setters go through
 * SetAndValidate, which reruns Validate to recheck size, format, bit offset and limits before
 * notifying. Fields that leave the byte layout alone go through SetAndNotify instead. Text setters
 * parse first and keep the current value when the text does not read. Values live in FValues as
 * little-endian element bytes that DataToValue and ValueToData translate per data type; SetValue
 * and WriteValue branch on usage, clamping a parameter into its limits, while any other item
 * widens its observed limits or hands the write to SendValue.
 */
#include "DataItem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>

#include "DataItemList.h"
#include "FormatSettings.h"
#include "NumberText.h"

namespace {

// Red lands in the low byte and blue in bits 16..23, so (255, 0, 0) gives 0x0000FF.
uint32_t MakeColor(uint8_t ARed, uint8_t AGreen, uint8_t ABlue) {
    return static_cast<uint32_t>(ARed) | static_cast<uint32_t>(AGreen) << 8 |
           static_cast<uint32_t>(ABlue) << 16;
}

uint32_t RandomItemColor() {
    static const std::array<uint32_t, 11> Colors{
        MakeColor(128, 0, 0),   MakeColor(0, 128, 0),   MakeColor(128, 128, 0), MakeColor(0, 0, 128),
        MakeColor(128, 0, 128), MakeColor(0, 128, 128), MakeColor(255, 0, 0),   MakeColor(0, 255, 0),
        MakeColor(0, 0, 255),   MakeColor(255, 0, 255), MakeColor(0, 255, 255)};
    // One engine per thread, seeded once from random_device on first use; each new item picks one
    // of the 11 colours uniformly.
    thread_local std::minstd_rand engine{std::random_device{}()};
    return Colors[std::uniform_int_distribution<size_t>(0, Colors.size() - 1)(engine)];
}

// Reads from the highest byte down so AData[0] ends as the lowest byte: bytes 34 12 give 0x1234.
uint64_t ReadLittleEndian(const uint8_t* AData, int ASize) {
    uint64_t v = 0;
    for (int i = ASize - 1; i >= 0; --i)
        v = (v << 8) | AData[i];
    return v;
}

void WriteLittleEndian(uint8_t* AData, int ASize, uint64_t AValue) {
    // Keeps only the low ASize bytes of AValue; higher bits are dropped.
    for (int i = 0; i < ASize; ++i, AValue >>= 8)
        AData[i] = static_cast<uint8_t>(AValue & 0xFF);
}

// Text read as an integer property; the current value when it does not read.
int32_t IntOrCurrent(const std::string& AText, int32_t ACurrent) {
    int64_t v = 0;
    if (!TryTextToInt64(AText, v))
        return ACurrent;
    // Out-of-range numbers saturate instead of wrapping: "5000000000" gives INT32_MAX.
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

TDataItem::TDataItem(TDataItemList* AList) : FColor(RandomItemColor()), FList(AList) {
    // Sized to one sample of zeros, so GetValue reads 0 before any delivery.
    FValues.assign(static_cast<size_t>(ValueSize()), 0);
}

template <typename T> void TDataItem::SetAndValidate(T& AField, const T& AValue) {
    // The equality test keeps an unchanged value silent; otherwise Validate(true) runs even with
    // no pending change and ends in one notification.
    if (AField == AValue)
        return;
    AField = AValue;
    Validate(true);
}

template <typename T> void TDataItem::SetAndNotify(T& AField, const T& AValue) {
    // For fields that do not affect the bytes: no Validate, only an attribute notification.
    if (AField == AValue)
        return;
    AField = AValue;
    DoAttribChanged();
}

// --- layout and attributes ---

void TDataItem::SetAddress(const TAddress& AValue) {
    SetAndValidate(FAddress, AValue);
}

std::string TDataItem::AddressAsText() const {
    return AddressToText(FAddress, IsBitItem());
}

void TDataItem::SetAddressAsText(const std::string& AText) {
    SetAddress(TextToAddress(AText));
}

void TDataItem::SetAddrOffset(int32_t AValue) {
    SetAndValidate(FAddrOffset, AValue);
}

std::string TDataItem::AddrOffsetAsText() const {
    return std::to_string(FAddrOffset);
}

void TDataItem::SetAddrOffsetAsText(const std::string& AText) {
    // Unreadable text yields the current offset, which SetAndValidate then ignores as unchanged.
    SetAddrOffset(IntOrCurrent(AText, FAddrOffset));
}

uint32_t TDataItem::EffectiveAddress() const {
    // Unsigned addition wraps, so a negative offset subtracts: Value 0x100 with offset -4 gives
    // 0xFC.
    return FAddress.Value + static_cast<uint32_t>(FAddrOffset);
}

void TDataItem::SetColor(uint32_t AValue) {
    SetAndNotify(FColor, AValue);
}

void TDataItem::SetCount(int32_t AValue) {
    // The clamped value is what gets compared, so -3 stores 0 and 5000 stores 1024; asking for
    // 2000 while Count is 1024 does nothing.
    const int32_t count = std::clamp(AValue, 0, MaxItemCount);
    SetAndValidate(FCount, count);
}

std::string TDataItem::CountAsText() const {
    return std::to_string(FCount);
}

void TDataItem::SetCountAsText(const std::string& AText) {
    SetCount(IntOrCurrent(AText, FCount));
}

void TDataItem::SetDigits(int32_t AValue) {
    SetAndValidate(FDigits, AValue);
}

std::string TDataItem::DigitsAsText() const {
    return std::to_string(FDigits);
}

void TDataItem::SetDigitsAsText(const std::string& AText) {
    SetDigits(IntOrCurrent(AText, FDigits));
}

void TDataItem::SetDataType(TItemDataType AValue) {
    SetAndValidate(FDataType, AValue);
}

std::string TDataItem::DataTypeAsText() const {
    return DataTypeShortName(FDataType);
}

std::string TDataItem::DataTypeAsTextNL() const {
    return DataTypeLongName(FDataType);
}

void TDataItem::SetDataTypeAsTextNL(const std::string& AText) {
    SetDataType(DataTypeFromName(AText));
}

int TDataItem::DataTypeCount() const {
    // A caption offers no data-type choice; the index, name and setter below follow the same rule.
    return FUsage == iuCaption ? 0 : ItemDataTypeCount;
}

int TDataItem::DataTypeIndex() const {
    return FUsage == iuCaption ? 0 : static_cast<int>(FDataType);
}

void TDataItem::SetDataTypeIndex(int AIndex) {
    if (FUsage != iuCaption)
        SetDataType(static_cast<TItemDataType>(std::clamp(AIndex, 0, ItemDataTypeCount - 1)));
}

std::string TDataItem::GetDataTypeName(int AIndex) const {
    return FUsage == iuCaption ? std::string() : DataTypeShortName(AIndex);
}

void TDataItem::SetFormat(TItemFormat AValue) {
    SetAndValidate(FFormat, AValue);
}

std::string TDataItem::FormatAsText() const {
    return FormatShortName(FFormat);
}

std::string TDataItem::FormatAsTextNL() const {
    return FormatLongName(FFormat);
}

void TDataItem::SetFormatAsTextNL(const std::string& AText) {
    SetFormat(FormatFromName(AText));
}

int TDataItem::FormatCount() const {
    // The formats allowed for a type form the contiguous range FirstFormat..LastFormat, and
    // FormatIndex is the position within it.
    return FUsage == iuCaption ? 0 : LastFormat(FDataType) - FirstFormat(FDataType) + 1;
}

int TDataItem::FormatIndex() const {
    return FUsage == iuCaption ? 0 : FFormat - FirstFormat(FDataType);
}

int TDataItem::AllowedFormat(int AIndex) const {
    // Clamping maps any index onto that range: below 0 gives the first allowed format, past the
    // end the last.
    const int first = FirstFormat(FDataType);
    return first + std::clamp(AIndex, 0, LastFormat(FDataType) - first);
}

void TDataItem::SetFormatIndex(int AIndex) {
    if (FUsage != iuCaption)
        SetFormat(static_cast<TItemFormat>(AllowedFormat(AIndex)));
}

std::string TDataItem::GetFormatName(int AIndex) const {
    return FUsage == iuCaption ? std::string() : FormatShortName(AllowedFormat(AIndex));
}

void TDataItem::SetUsage(TItemUsage AValue) {
    SetAndValidate(FUsage, AValue);
}

std::string TDataItem::UsageAsText() const {
    return UsageShortName(FUsage);
}

std::string TDataItem::UsageAsTextNL() const {
    return UsageLongName(FUsage);
}

void TDataItem::SetUsageAsTextNL(const std::string& AText) {
    SetUsage(UsageFromName(AText));
}

int TDataItem::UsageCount() const {
    return ItemUsageCount;
}

int TDataItem::UsageIndex() const {
    return static_cast<int>(FUsage);
}

void TDataItem::SetUsageIndex(int AIndex) {
    SetUsage(static_cast<TItemUsage>(std::clamp(AIndex, 0, ItemUsageCount - 1)));
}

std::string TDataItem::GetUsageName(int AIndex) const {
    return UsageShortName(AIndex);
}

void TDataItem::SetMaximum(double AValue) {
    // NaN is refused because NaN never equals itself, so SetAndValidate would treat it as a change
    // every time.
    if (!std::isnan(AValue))
        SetAndValidate(FMaximum, AValue);
}

void TDataItem::SetMinimum(double AValue) {
    if (!std::isnan(AValue))
        SetAndValidate(FMinimum, AValue);
}

std::string TDataItem::MaximumAsText() const {
    // In the ifAscii form limits have no text: "-" is shown and the text setters ignore input.
    return FFormat == ifAscii ? "-" : ValueToText(FMaximum);
}

void TDataItem::SetMaximumAsText(const std::string& AText) {
    if (FFormat != ifAscii)
        SetMaximum(TextToValue(AText));
}

std::string TDataItem::MinimumAsText() const {
    return FFormat == ifAscii ? "-" : ValueToText(FMinimum);
}

void TDataItem::SetMinimumAsText(const std::string& AText) {
    if (FFormat != ifAscii)
        SetMinimum(TextToValue(AText));
}

void TDataItem::SetMulDiv(double AValue) {
    // Only finite factors are taken, so raw * MulDiv + Offset stays finite for a finite raw value.
    if (std::isfinite(AValue))
        SetAndValidate(FMulDiv, AValue);
}

void TDataItem::SetOffset(double AValue) {
    if (std::isfinite(AValue))
        SetAndValidate(FOffset, AValue);
}

std::string TDataItem::MulDivAsText() const {
    // At most 15 significant digits, trailing zeros dropped.
    return FormatFloatGeneral(FMulDiv, 15, DefaultFormatSettings().DecimalSeparator);
}

void TDataItem::SetMulDivAsText(const std::string& AText) {
    // v starts as the current factor and changes only if the normalized text reads.
    double v = FMulDiv;
    if (TryTextToFloat(NormalizeDecimal(AText), DefaultFormatSettings().DecimalSeparator, v))
        SetMulDiv(v);
}

std::string TDataItem::OffsetAsText() const {
    return FormatFloatGeneral(FOffset, 15, DefaultFormatSettings().DecimalSeparator);
}

void TDataItem::SetOffsetAsText(const std::string& AText) {
    double v = FOffset;
    if (TryTextToFloat(NormalizeDecimal(AText), DefaultFormatSettings().DecimalSeparator, v))
        SetOffset(v);
}

bool TDataItem::ReCalc() const {
    // e.g. MulDiv 1.00004 with Offset 0 gives false; MulDiv 1.0001 gives true.
    return !(std::fabs(FMulDiv - 1.0) <= 0.00005 && std::fabs(FOffset) <= 0.00005);
}

void TDataItem::SetScale(double AValue) {
    // Zero is refused because the next change divides by FScale. The ratio is new over old: going
    // from 2 to 5 stores 2.5. Only an attribute notification follows, since the bytes are
    // unaffected.
    if (AValue == 0.0 || AValue == FScale || std::isnan(AValue))
        return;
    FRescaleRatio = AValue / FScale;
    FScale = AValue;
    DoAttribChanged();
}

void TDataItem::SetTitle(const std::string& AValue) {
    SetAndNotify(FTitle, AValue);
}

void TDataItem::SetUnits(const std::string& AValue) {
    SetAndNotify(FUnits, AValue);
}

void TDataItem::SetRetyped(bool AValue) {
    SetAndNotify(FRetyped, AValue);
}

void TDataItem::SetVarName(const std::string& AValue) {
    SetAndValidate(FVarName, AValue);
}

void TDataItem::SetVisible(bool AValue) {
    SetAndValidate(FVisible, AValue);
}

TProject* TDataItem::Project() const {
    return FList ? FList->Project() : nullptr;
}

// --- values ---

int TDataItem::ValueSize() const {
    return ElementSize() * FCount;
}

int TDataItem::ValueArrayCount() const {
    const int size = ValueSize();
    // FValues can hold several samples after a delivery; only whole samples count: 12 bytes at 4
    // per sample give 3.
    return size > 0 ? static_cast<int>(FValues.size()) / size : 0;
}

double TDataItem::GetValue(int AIndex) const {
    return DataToValue(FValues, AIndex);
}

void TDataItem::SetValue(int AIndex, double AValue) {
    // ForceUpdate lets an unchanged value through so a notification still goes out. An index
    // outside the elements makes ValueToData fail and ends here silently.
    if (GetValue(AIndex) == AValue && !FForceUpdate)
        return;
    if (!ValueToData(FValues, AIndex, AValue))
        return;
    // A parameter reports a value update only when CheckMinMax corrected the stored value; any
    // other item reports whether its observed limits widened.
    if (FUsage == iuParam)
        DoValueUpdate(CheckMinMax(FValues, AIndex), false);
    else
        DoValueUpdate(false, UpdateMinMax());
}

std::string TDataItem::GetValueAsText(int AIndex) const {
    return ValueToText(GetValue(AIndex));
}

void TDataItem::SetValueAsText(int AIndex, const std::string& AText) {
    SetValue(AIndex, TextToValue(AText));
}

void TDataItem::WriteValue(int AIndex, double AValue) {
    // Unlike SetValue, ForceUpdate is not consulted: writing the value already held does nothing.
    if (GetValue(AIndex) == AValue)
        return;
    if (FUsage == iuParam) {
        if (ValueToData(FValues, AIndex, AValue))
            DoValueUpdate(CheckMinMax(FValues, AIndex), false);
        return;
    }
    SendValue(AIndex, AValue);
}

void TDataItem::WriteValueAsText(int AIndex, const std::string& AText) {
    WriteValue(AIndex, TextToValue(AText));
}

TDynBytes TDataItem::GetValueData(int AIndex) const {
    // Sample AIndex starts at AIndex * ValueSize: with 4-byte samples, index 2 gives bytes 8..11.
    if (AIndex < 0 || AIndex >= ValueArrayCount())
        return {};
    const auto size = static_cast<size_t>(ValueSize());
    const auto start = FValues.begin() + static_cast<std::ptrdiff_t>(size * static_cast<size_t>(AIndex));
    return TDynBytes(start, start + static_cast<std::ptrdiff_t>(size));
}

double TDataItem::DataToValue(const TDynBytes& AData, int AIndex) const {
    // AIndex counts elements within the first sample; the size check below also catches an element
    // size of 0 and data shorter than the element.
    if (AIndex < 0 || AIndex >= FCount)
        return 0.0;
    const int size = ElementSize();
    const auto start = static_cast<size_t>(AIndex) * static_cast<size_t>(size);
    if (size <= 0 || start + static_cast<size_t>(size) > AData.size())
        return 0.0;
    const uint8_t* p = AData.data() + start;
    const uint64_t bits = ReadLittleEndian(p, size);
    switch (FDataType) {
    case idtI8:
    case idtI16:
    case idtI32:
        // The sign comes from the top bit of the element's width: a 2-byte element holding FF FF
        // reads as -1.
        return static_cast<double>(FromTwosComplement(bits, size * 8, true));
    case idtU8:
    case idtU16:
    case idtU32:
    case idtDT:
    case idtVoid:
        // idtDT and idtVoid read as plain unsigned integers.
        return static_cast<double>(bits);
    case idtF32: {
        float f = 0;
        const auto raw = static_cast<uint32_t>(bits);
        // memcpy reinterprets the stored bits as a float without breaking aliasing rules; only the
        // low 32 bits count.
        std::memcpy(&f, &raw, sizeof f);
        return f;
    }
    case idtF64: {
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case idtBit:
        // Reads the single bit FAddress.Offset inside the element's bytes.
        return GetBit(p, static_cast<size_t>(size), FAddress.Offset) ? 1.0 : 0.0;
    }
    return 0.0;
}

bool TDataItem::ValueToData(TDynBytes& AData, int AIndex, double AValue) const {
    if (AIndex < 0 || AIndex >= FCount)
        return false;
    // Fits AData to exactly one sample, zero-filling new bytes; any further samples it held are
    // dropped.
    AData.resize(static_cast<size_t>(ValueSize()), 0);
    const int size = ElementSize();
    uint8_t* p = AData.data() + static_cast<size_t>(AIndex) * static_cast<size_t>(size);
    switch (FDataType) {
    case idtF32: {
        // Out-of-range doubles are limited to the largest float, so they store as that magnitude
        // rather than as infinity.
        const auto f = static_cast<float>(std::clamp(AValue, -3.4028234663852886e38, 3.4028234663852886e38));
        uint32_t raw = 0;
        std::memcpy(&raw, &f, sizeof raw);
        WriteLittleEndian(p, size, raw);
        break;
    }
    case idtF64: {
        uint64_t raw = 0;
        std::memcpy(&raw, &AValue, sizeof raw);
        WriteLittleEndian(p, size, raw);
        break;
    }
    case idtBit:
        // The value is rounded before the test: 0.6 sets the bit, 0.5 rounds to 0 and clears it.
        SetBit(p, static_cast<size_t>(size), FAddress.Offset, RoundHalfEven(AValue) != 0);
        break;
    default:
        // Rounded half to even and cut to the element's low bytes: 2.5 stores 2, 300 in a one-byte
        // element stores 0x2C, and -1 fills every byte with FF.
        WriteLittleEndian(p, size, static_cast<uint64_t>(RoundHalfEven(AValue)));
        break;
    }
    return true;
}

bool TDataItem::UpdateMinMax() {
    bool changed = false;
    // Reads only sample 0 of FValues; the else lets one element move at most one limit.
    for (int i = 0; i < FCount; ++i) {
        const double v = DataToValue(FValues, i);
        if (v > FMaximum) {
            FMaximum = v;
            changed = true;
        } else if (v < FMinimum) {
            FMinimum = v;
            changed = true;
        }
    }
    return changed;
}

bool TDataItem::CheckMinMax(TDynBytes& AData, int AIndex) const {
    if (!FMinMaxCheck || FFormat == ifAscii)
        return false;
    // Ordering the limits first keeps a usable range even if Minimum exceeds Maximum.
    const double low = std::min(FMinimum, FMaximum);
    const double high = std::max(FMinimum, FMaximum);
    // An index outside the elements, such as -1 from Validate, clamps every element.
    const bool one = AIndex >= 0 && AIndex < FCount;
    bool changed = false;
    for (int i = one ? AIndex : 0; i < (one ? AIndex + 1 : FCount); ++i) {
        const double v = DataToValue(AData, i);
        // NaN elements are left as they are; otherwise, with limits 0..100, 150 is written back as
        // 100 and -5 as 0.
        if (std::isnan(v))
            continue;
        const double limited = std::clamp(v, low, high);
        if (limited != v) {
            ValueToData(AData, i, limited);
            changed = true;
        }
    }
    return changed;
}

void TDataItem::Validate(bool ANotify) {
    // FValidating stops re-entry when a notification raised here leads back into a setter; TGuard
    // clears it on every return path, including the early ones below.
    if (FValidating)
        return;
    struct TGuard {
        bool& Flag;
        explicit TGuard(bool& AFlag) : Flag(AFlag) { Flag = true; }
        ~TGuard() { Flag = false; }
    } guard(FValidating);

    // While loading, changes are only marked pending; a later Validate(false) carries them out.
    if (FLoading) {
        FChangesDone = true;
        return;
    }
    // Validate(false) acts only on a pending change; Validate(true) always proceeds.
    if (!ANotify && !FChangesDone)
        return;
    FChangesDone = false;
    FVarExists = false;
    ValidateVarName(false);

    // Fits FValues to one sample of the current layout, dropping extra samples and zero-filling
    // new bytes.
    FValues.resize(static_cast<size_t>(ValueSize()), 0);
    // A format the data type does not allow falls back to the type's first format.
    if (FFormat < FirstFormat(FDataType) || FFormat > LastFormat(FDataType))
        FFormat = FirstFormat(FDataType);
    // Bit items keep a bit offset of at most 31; any other type gets AddressWholeBytes, so
    // switching away from idtBit resets the offset.
    if (IsBitItem())
        FAddress.Offset = std::min<uint8_t>(FAddress.Offset, 31);
    else
        FAddress.Offset = AddressWholeBytes;

    // Both limits are forced into the data type's range, then a crossed pair is resolved by
    // raising the maximum to the minimum.
    FMinimum = std::clamp(FMinimum, DataTypeMin(FDataType), DataTypeMax(FDataType));
    FMaximum = std::clamp(FMaximum, DataTypeMin(FDataType), DataTypeMax(FDataType));
    if (FMinimum > FMaximum)
        FMaximum = FMinimum;

    bool changed = false;
    // A parameter's stored values are clamped into the new limits; any other item instead widens
    // its limits over its values and drops its pending read request.
    if (FUsage == iuParam) {
        changed = CheckMinMax(FValues, -1);
    } else {
        UpdateMinMax();
        FTriggerUpdate = false;
    }
    // Exactly one notification: a value update when clamping changed bytes, else an attribute
    // change.
    if (changed)
        DoValueUpdate(true, false);
    else
        DoAttribChanged();
}

void TDataItem::ValidateVarName(bool ANotify) {
    // Clears FRetyped; Validate passes false, so only a direct call with true reports the reset.
    const bool was = FRetyped;
    FRetyped = false;
    if (was && ANotify)
        DoAttribChanged();
}

void TDataItem::DoAttribChanged() {
    // OnUpdate is optional; without a handler the change goes unreported.
    if (OnUpdate)
        OnUpdate(this, true, false, false);
}

void TDataItem::DoValueUpdate(bool AValueUpdated, bool AMinMaxUpdated) {
    if (OnUpdate)
        OnUpdate(this, false, AValueUpdated, AMinMaxUpdated);
}
