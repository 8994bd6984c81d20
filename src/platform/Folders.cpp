#include "Folders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#ifdef _WIN32
#include <shlobj.h>
#include <windows.h>
#include "CodePage.h"
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

std::string StripTrailingDelims(std::string APath) {
    while (APath.size() > 1 && (APath.back() == '/' || APath.back() == '\\'))
        APath.pop_back();
    return APath;
}

bool IsFolder(const std::string& APath) {
    std::error_code ec;
    return !APath.empty() && std::filesystem::is_directory(APath, ec);
}

#ifndef _WIN32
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
#endif

} // namespace

char PathDelim() {
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

std::string JoinPath(const std::string& AFolder, const std::string& AName) {
    if (AFolder.empty())
        return AName;
    const char last = AFolder.back();
    if (last == PathDelim() || last == '/')
        return AFolder + AName;
    return AFolder + PathDelim() + AName;
}

std::string ProgramFolder() {
#ifdef _WIN32
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    std::string path = Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(buffer), n));
#else
    std::error_code ec;
    std::string path = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec)
        return ".";
#endif
    const std::string::size_type pos = path.find_last_of("/\\");
    if (pos == std::string::npos)
        return ".";
    if (pos == 0)
        return path.substr(0, 1);
    return path.substr(0, pos);
}

std::string DocumentsFolder() {
#ifdef _WIN32
    PWSTR known = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &known)))
        folder = Utf16ToUtf8(reinterpret_cast<const char16_t*>(known));
    CoTaskMemFree(known);
#else
    // Read afresh each time: cheap, and the user may change it while the program runs.
    std::string folder = XdgDocumentsFolder();
#endif
    folder = StripTrailingDelims(folder);
    if (IsFolder(folder))
        return folder;
    return ProgramFolder();
}
