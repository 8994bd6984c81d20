#pragma once
// Windows only: the system's own sentence for an error code, as UTF-8 (the ANSI form would
// garble any language but English).

#include <string>

std::string SystemErrorText(unsigned long ACode);
