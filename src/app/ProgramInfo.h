#pragma once
// Program-wide texts computed once at start, before any window exists and before a language file
// is read, so they always keep their built-in wording.

#include <string>

// "%d.%d.%d.%d" of the build's version, most significant part first.
const std::string& VersionText();
// "Trellion Multilingual <version>".
const std::string& ProgramTitle();
// "Trellion Multilingual": the caption of every message box.
const std::string& MessageCaption();

// The version text rule on its own: four parts, or the unknown-version text when the build
// carries no version (AParts empty).
std::string MakeVersionText(const std::string& AParts);
