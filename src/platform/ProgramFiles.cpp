/*
 * Finds the folders holding the program's plug-ins, language files and simulator library, relative
 * to ProgramFolder(). Each public function hands InstalledOrBeside an installed path fixed by the
 * build (empty where none is set) and a build-tree fallback. The installed path wins only when it
 * names an existing folder.
 */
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
// Names are UTF-8; the narrow path functions would read them in Windows' ANSI code page.
std::filesystem::path Path(const std::string& AUtf8) { return std::filesystem::u8path(AUtf8); }

// Normalises lexically, then strips trailing separators while more than one character is left, so
// "lib/trellion/" becomes "lib/trellion" and a lone "/" stays.
std::string Normal(const std::string& APath) {
    const std::u8string normal = Path(APath).lexically_normal().u8string();
    std::string path(normal.begin(), normal.end());
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

// An empty build setting gives an empty result, which InstalledOrBeside reads as no installed
// folder.
std::string Below(const char* ARelative, const char* AName) {
    return *ARelative ? JoinPath(ARelative, AName) : std::string();
}
} // namespace

std::string InstalledOrBeside(const std::string& AProgramFolder, const std::string& AInstalled,
                              const std::string& ABeside) {
    if (!AInstalled.empty()) {
        const std::string installed = Normal(JoinPath(AProgramFolder, AInstalled));
        std::error_code ec;
        // An error while querying the folder counts as no folder, so the fallback is used.
        if (std::filesystem::is_directory(Path(installed), ec))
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
