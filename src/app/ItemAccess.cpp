#include "ItemAccess.h"

#include <cmath>

#include "CodePage.h"
#include "DataItem.h"
#include "DataItemList.h"

TDataItem* FindItem(const TDataItemList& AList, const std::string& ATitle) {
    for (int i = 0; i < AList.Count(); ++i)
        if (AList.Items(i)->Title() == ATitle)
            return AList.Items(i);
    return nullptr;
}

void NameToItem(TDataItem& AItem, const std::string& AText) {
    const std::string bytes = Utf8ToAnsi(AText);
    for (int i = 0; i < AItem.Count(); ++i) {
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
    bytes.erase(last == std::string::npos ? 0 : last + 1);
    return AnsiToUtf8(bytes);
}

int32_t EnergyLimitValue(const TDataItem& AItem) {
    return static_cast<int32_t>(static_cast<uint16_t>(static_cast<int32_t>(std::lround(AItem.GetValue(0)))));
}
