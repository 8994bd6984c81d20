// Built without Qt: there is no settings dialog to show.

#include "SerialCom.h"

bool TSerialCom::PropConfig(uint32_t, const std::string&) { return false; }
