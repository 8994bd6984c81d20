/*
 * Builds the version text from the TRELLION_VERSION macro, which is empty when the build does not
 * define it, and derives the title and the caption from it. Each text is computed once, in a
 * function-local static, on its first call.
 */
#include "ProgramInfo.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "AppTexts.h"

#ifndef TRELLION_VERSION
#define TRELLION_VERSION ""
#endif

namespace {
const char* const ProgramName = "Trellion";
const char* const Edition = "Multilingual";
} // namespace

std::string MakeVersionText(const std::string& AParts) {
    // Default() gives the built-in wording, not a translated one.
    if (AParts.empty())
        return MsgAppVersionUnknown.Default();
    int parts[4] = {0, 0, 0, 0};
    std::istringstream in(AParts);
    std::string part;
    for (int i = 0; i < 4 && std::getline(in, part, '.'); ++i)
        parts[i] = std::atoi(part.c_str());
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", parts[0], parts[1], parts[2], parts[3]);
    return buf;
}

const std::string& VersionText() {
    static const std::string text = MakeVersionText(TRELLION_VERSION);
    return text;
}

const std::string& ProgramTitle() {
    static const std::string text = std::string(ProgramName) + " " + Edition + " " + VersionText();
    return text;
}

const std::string& MessageCaption() {
    static const std::string text = std::string(ProgramName) + " " + Edition;
    return text;
}
