#pragma once
// The line settings' elements of a driver's settings document: baud_rate, data_bits, stop_bits,
// parity, read_timeout, inter_byte_timeout and check_echo, each a decimal integer.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "LineSettings.h"
#include "SettingsDoc.h"

// The seven elements in document order (check_echo as 0 or 1).
std::vector<TDocInteger> LineSettingsElements(const TLineSettings& ASettings);

// Takes the elements present in AValues (see ReadIntegerDocument); missing ones leave their
// setting unchanged. check_echo is stored as a byte: only its low eight bits count.
void TakeLineSettings(const std::map<std::string, int32_t>& AValues, TLineSettings& ASettings);
