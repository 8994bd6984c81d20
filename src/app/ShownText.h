#pragma once
// The text the window shows for an item of the variable map, with its unit (ItemView's text, found
// by the item's title; the firmware items give their characters). For front ends without the
// window's controls: listing live values, comparing a configuration as a user sees it. Selection
// items give their index. User-interface thread.

#include <string>

class TDataItem;

std::string ShownText(const TDataItem& AItem);
