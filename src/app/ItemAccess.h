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

// The energy limits are 16-bit signed items, but the field accepts up to 60000 Wh: the two
// bytes are read as an unsigned number wherever a limit is shown or tested.
int32_t EnergyLimitValue(const TDataItem& AItem);
