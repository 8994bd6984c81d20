#include "Folders.h"

#include <filesystem>
#include <system_error>

namespace {

std::string StripTrailingDelims(std::string APath) {
    while (APath.size() > 1 && (APath.back() == '/' || APath.back() == '\\'))
        APath.pop_back();
    return APath;
}

} // namespace

std::string JoinPath(const std::string& AFolder, const std::string& AName) {
    if (AFolder.empty())
        return AName;
    const char last = AFolder.back();
    if (last == PathDelim() || last == '/')
        return AFolder + AName;
    return AFolder + PathDelim() + AName;
}

std::string ProgramFolder() {
    const std::string path = ProgramPath();
    const std::string::size_type pos = path.find_last_of("/\\");
    if (pos == std::string::npos)
        return ".";
    if (pos == 0)
        return path.substr(0, 1);
    return path.substr(0, pos);
}

std::string DocumentsFolder() {
    // A folder that does not exist yet is created by whoever writes there; only without any
    // documents folder does the program's own serve (an installed program must not write beside
    // itself).
    const std::string folder = StripTrailingDelims(SystemDocumentsFolder());
    return folder.empty() ? ProgramFolder() : folder;
}
