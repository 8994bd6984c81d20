#pragma once
// The text the window shows for an item of the variable map, with its unit, as one rule per item
// title (powers in W, temperatures in whole °C, delays in s, energies in Wh, the clock, times of
// day, names through the code page). For front ends without the window's controls: listing live
// values, comparing a configuration as a user sees it. Selection items give their index.
// User-interface thread.

#include <string>

class TDataItem;

std::string ShownText(const TDataItem& AItem);
