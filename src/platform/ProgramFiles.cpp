#include "ProgramFiles.h"

#include <filesystem>
#include <system_error>

#include "Folders.h"

// Set by the build from its installation folders; empty where nothing is installed apart.
#ifndef TRELLION_PLUGIN_DIR_FROM_BIN
#define TRELLION_PLUGIN_DIR_FROM_BIN ""
#endif
#ifndef TRELLION_DATA_DIR_FROM_BIN
#define TRELLION_DATA_DIR_FROM_BIN ""
#endif

namespace {
std::string Normal(const std::string& APath) {
    std::string path = std::filesystem::path(APath).lexically_normal().string();
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

std::string Below(const char* ARelative, const char* AName) {
    return *ARelative ? JoinPath(ARelative, AName) : std::string();
}
} // namespace

std::string InstalledOrBeside(const std::string& AProgramFolder, const std::string& AInstalled,
                              const std::string& ABeside) {
    if (!AInstalled.empty()) {
        const std::string installed = Normal(JoinPath(AProgramFolder, AInstalled));
        std::error_code ec;
        if (std::filesystem::is_directory(installed, ec))
            return installed;
    }
    return Normal(ABeside.empty() ? AProgramFolder : JoinPath(AProgramFolder, ABeside));
}

std::string PluginFolder() { return InstalledOrBeside(ProgramFolder(), TRELLION_PLUGIN_DIR_FROM_BIN, ""); }

std::string LanguageFolder() {
    return InstalledOrBeside(ProgramFolder(), Below(TRELLION_DATA_DIR_FROM_BIN, "lang"), "");
}

std::string SimulatorLibraryFolder() {
    return InstalledOrBeside(ProgramFolder(), Below(TRELLION_PLUGIN_DIR_FROM_BIN, "sim"), JoinPath("..", "sim"));
}
