/*
 * Converts a command argument between its number and text forms, and holds the process-wide
 * defaults as a function-local static created on first call.
 */
#include "ComTypes.h"

#include <charconv>

int VarDataToInt(const TComVarData& AVarData) {
    if (const int* v = std::get_if<int>(&AVarData))
        return *v;
    const std::string& text = std::get<std::string>(AVarData);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Partial text such as "12a", an empty text or a number outside int range all give 0.
    if (ec != std::errc() || end != text.data() + text.size())
        return 0;
    return value;
}

std::string VarDataToText(const TComVarData& AVarData) {
    if (const std::string* s = std::get_if<std::string>(&AVarData))
        return *s;
    return std::to_string(std::get<int>(AVarData));
}

TCommunicationOptions& CommunicationOptions() {
    static TCommunicationOptions options;
    return options;
}
