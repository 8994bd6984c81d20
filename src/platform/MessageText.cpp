/*
 * Replaces only the first "%s" of a format, e.g. "Port %s busy" with COM3 gives "Port COM3 busy";
 * without one, the format is returned unchanged.
 */
#include "MessageText.h"

std::string FormatMsg(const std::string& AFormat, const std::string& AArg) {
    const std::string::size_type pos = AFormat.find("%s");
    if (pos == std::string::npos)
        return AFormat;
    std::string result = AFormat;
    result.replace(pos, 2, AArg);
    return result;
}
