// Built without Qt: there is no settings dialog to show.

#include "Com.h"

bool TCom::PropConfig(uint32_t, const std::string&) { return false; }
