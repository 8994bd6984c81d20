#pragma once
// Item helpers of the configuration program: finding map items by title, output names in the
// regulator's 8-bit code page, and the unsigned reading of the energy limits. User-interface
// thread (items are not thread-safe).

#include <cstdint>
#include <string>

class TDataItem;
class TDataItemList;

// The item titled ATitle (exact case); nullptr when the list has none.
TDataItem* FindItem(const TDataItemList& AList, const std::string& ATitle);

// Stores a name (UTF-8) into a name item: converted to the 8-bit code page, one byte per
// element, blanks past the end of the text, longer texts cut to the item's element count.
void NameToItem(TDataItem& AItem, const std::string& AText);
// The name held by a name item as UTF-8: one 8-bit character per element decoded through the
// same code page, up to the first zero byte, trailing blanks cut.
std::string NameFromItem(const TDataItem& AItem);

// The energy limits are 16-bit signed items, but the field accepts up to 60000 Wh: the two bytes
// are the unsigned number, limited to the field's range 0..60000, wherever a limit is shown,
// tested or saved.
int32_t EnergyLimitValue(const TDataItem& AItem);
// Stores a limit clamped to 0..60000 in its two bytes.
void SetEnergyLimit(TDataItem& AItem, int32_t AWattHours);
// A limit as a text holds it: the unsigned number, or a negative one in the two's-complement form
// older files hold ("-5536" is 60000); clamped to 0..60000.
int32_t EnergyLimitFromText(const std::string& AText);
