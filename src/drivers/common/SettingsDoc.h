#pragma once
// The XML documents a driver plug-in exchanges with its host: a property document of integer
// settings under the driver's own root element, and a localization document whose children
// replace dialog captions. Both travel as 8-bit text in the system code page.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TDocInteger {
    const char* Name;
    int32_t Value;
};

struct TDocText {
    const char* Name;
    std::string Value; // UTF-8
};

// The property document with ARoot and one child per value, in the given order.
std::string WriteIntegerDocument(const char* ARoot, const std::vector<TDocInteger>& AValues);
// The same with text children ahead of the integer ones.
std::string WriteSettingsDocument(const char* ARoot, const std::vector<TDocText>& ATexts,
                                  const std::vector<TDocInteger>& AValues);

// Reads the first top-level ARoot element of AText. False (and AValues untouched) when there is
// none or the text does not parse. Otherwise AValues gets, for each child name, the value of
// the first child of that name whose text is a decimal 32-bit integer; children whose text is
// not a number are left out.
// With ATexts, it also gets the decoded text (UTF-8) of the first child of each name.
bool ReadIntegerDocument(const char* AText, const char* ARoot, std::map<std::string, int32_t>& AValues,
                         std::map<std::string, std::string>* ATexts = nullptr);

// Child name -> decoded text (UTF-8) of the first top-level ALocalizationRoot element; empty when
// the text does not parse or lacks that element.
std::map<std::string, std::string> ReadLocalization(const std::string& AAnsiText, const char* ALocalizationRoot);

// Optional sign and decimal digits, within the 32-bit range, surrounding white space allowed.
bool ParseInteger32(const std::string& AText, int32_t& AValue);
