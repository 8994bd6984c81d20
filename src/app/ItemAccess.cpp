/*
 * Reads and writes configuration items for the program. It finds an item by title, moves names
 * between UTF-8 and one code-page byte per element, and reads and stores the 16-bit energy limits
 * as unsigned numbers clamped by ClampLimit.
 */
#include "ItemAccess.h"

#include <algorithm>
#include <cmath>

#include "CodePage.h"
#include "ConfigDefaults.h"
#include "DataItem.h"
#include "DataItemList.h"
#include "FieldRules.h"

// A linear search in list order, so when two items share a title the first one wins.
TDataItem* FindItem(const TDataItemList& AList, const std::string& ATitle) {
    for (int i = 0; i < AList.Count(); ++i)
        if (AList.Items(i)->Title() == ATitle)
            return AList.Items(i);
    return nullptr;
}

void NameToItem(TDataItem& AItem, const std::string& AText) {
    const std::string bytes = Utf8ToAnsi(AText);
    for (int i = 0; i < AItem.Count(); ++i) {
        // Elements past the end of the text get code 32, a blank, which NameFromItem cuts off
        // again.
        const uint8_t code = i < static_cast<int>(bytes.size()) ? static_cast<uint8_t>(bytes[i]) : 32;
        AItem.SetValue(i, code);
    }
}

std::string NameFromItem(const TDataItem& AItem) {
    std::string bytes;
    for (int i = 0; i < AItem.Count(); ++i) {
        const auto code = static_cast<uint8_t>(std::lround(AItem.GetValue(i)));
        // A zero byte ends the name: a blank regulator (or its boot loader) reads zeros, and a
        // zero character would make a saved configuration file unreadable XML.
        if (code == 0)
            break;
        bytes += static_cast<char>(code);
    }
    const size_t last = bytes.find_last_not_of(' ');
    // An all-blank name leaves npos, and the whole string is erased.
    bytes.erase(last == std::string::npos ? 0 : last + 1);
    return AnsiToUtf8(bytes);
}

namespace {
int32_t ClampLimit(int64_t AValue) { return static_cast<int32_t>(std::clamp<int64_t>(AValue, 0, ConfigLimits::DefMaxEnergy)); }
} // namespace

int32_t EnergyLimitValue(const TDataItem& AItem) {
    // The stored value is read as its low 16 bits without sign: -5536 becomes 60000 before the
    // clamp.
    return ClampLimit(static_cast<uint16_t>(static_cast<int32_t>(std::lround(AItem.GetValue(0)))));
}

void SetEnergyLimit(TDataItem& AItem, int32_t AWattHours) {
    const int32_t limit = ClampLimit(AWattHours);
    // Limits above 32767 are stored in their negative 16-bit form: 60000 goes in as -5536.
    AItem.SetValue(0, limit > INT16_MAX ? limit - 65536 : limit);
}

int32_t EnergyLimitFromText(const std::string& AText) {
    const int32_t value = String2PowerEnergy(AText);
    // Two's complement of the 16-bit item: -32768..-1 stand for 32768..65535.
    return ClampLimit(value < 0 && value >= INT16_MIN ? value + 65536 : value);
}
