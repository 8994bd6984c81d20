/*
 * Finds the running program's path and the user's documents folder on POSIX systems. The home
 * folder comes from HOME or the password database, and XdgDocumentsFolder parses user-dirs.dirs
 * under the configuration folder. SystemDocumentsFolder tries the environment, then that file,
 * then ~/Documents.
 */
#include "Folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// A non-empty HOME wins; otherwise the reentrant lookup fills a local buffer rather than
// getpwuid's shared result. Empty when neither yields a folder.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs: a shell-quoted "$HOME/..." or absolute path.
std::string XdgDocumentsFolder() {
    const std::string home = HomeFolder();
    std::string configHome;
    // Only an absolute XDG_CONFIG_HOME is used; a relative or empty one falls back to ~/.config.
    if (const char* env = std::getenv("XDG_CONFIG_HOME"); env && *env == '/')
        configHome = env;
    else if (!home.empty())
        configHome = home + "/.config";
    else
        return {};
    std::ifstream file(configHome + "/user-dirs.dirs");
    std::string line;
    std::string result;
    while (std::getline(file, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        std::string::size_type pos = line.find_first_not_of(" \t");
        if (pos == std::string::npos || line.compare(pos, key.size(), key) != 0)
            continue;
        pos += key.size();
        if (pos >= line.size() || line[pos] != '"')
            continue;
        std::string value;
        bool closed = false;
        // Collects the quoted value up to the closing quote, a backslash taking the next character
        // literally; a line without a closing quote is skipped.
        for (++pos; pos < line.size(); ++pos) {
            if (line[pos] == '\\' && pos + 1 < line.size())
                value += line[++pos];
            else if (line[pos] == '"') {
                closed = true;
                break;
            } else
                value += line[pos];
        }
        if (!closed)
            continue;
        // Only a leading $HOME is expanded: with home /home/u, "$HOME/Docs" becomes /home/u/Docs;
        // any other value must already be absolute.
        if (value.rfind("$HOME", 0) == 0) {
            if (home.empty())
                continue;
            value = home + value.substr(5);
        } else if (value.empty() || value[0] != '/')
            continue;
        result = value; // the last assignment wins, as in the shell
    }
    return result;
}

} // namespace

char PathDelim() { return '/'; }

std::string ProgramPath() {
    std::error_code ec;
    // The /proc/self/exe link names the executable; if it cannot be read the result is empty, and
    // ProgramFolder falls back to ".".
    std::string path = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    return ec ? std::string() : path;
}

// As the desktop reports it: the environment, then user-dirs.dirs (read afresh each time: the user
// may change it while the program runs), then ~/Documents; empty without a home folder.
std::string SystemDocumentsFolder() {
    if (const char* env = std::getenv("XDG_DOCUMENTS_DIR"); env && *env == '/')
        return env;
    if (std::string folder = XdgDocumentsFolder(); !folder.empty())
        return folder;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/Documents";
}
