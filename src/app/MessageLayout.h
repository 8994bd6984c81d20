#pragma once
// How a message's text is laid out in a window. A text that brings its own line breaks (the
// priority message, the incompatible firmware message) was written line by line: it is shown as a
// list of those lines, each on one row and never wrapped again, because a box narrower than the
// lines would leave single words on rows of their own between them. A text without breaks, or
// with a line too long for a box on a small or scaled screen, is wrapped to the box as usual.

#include <cstddef>
#include <string>
#include <vector>

// Longest line, in characters, that is kept whole: the widest shipped line (97) fits a box
// on a 1366 px screen at 150 %.
constexpr size_t MaxKeptLineChars = 100;

struct TMessageLayout {
    bool KeepLines = false;         // one row per line, no wrapping
    std::vector<std::string> Lines; // the text split at its line breaks (CR LF, LF or CR)
};

TMessageLayout MessageLayout(const std::string& AText);
