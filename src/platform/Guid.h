#pragma once
#include <string>

// A new random GUID, lower case, with the braces replaced by "_":
// "_xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx_".
std::string NewID();
// A new random GUID in upper case without braces: "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX".
std::string NewGuidText();
