#include "CommandLine.h"

#include <windows.h>
// after windows.h, whose types it uses
#include <shellapi.h>

#include <cstdlib>

#include "CodePage.h"

std::vector<std::string> CommandLineArguments(int argc, char* argv[]) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i)
        args.push_back(Utf16ToUtf8(reinterpret_cast<const char16_t*>(wide[i])));
    LocalFree(wide);
    return args;
}

namespace {
UINT GConsoleCodePage = 0;
}

// The code page belongs to the console, not the program: it is given back at exit, or the
// user's shell would go on in UTF-8.
void UseUtf8Console() {
    GConsoleCodePage = GetConsoleOutputCP();
    if (GConsoleCodePage == 0 || GConsoleCodePage == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8))
        return;
    std::atexit([] { SetConsoleOutputCP(GConsoleCodePage); });
}
