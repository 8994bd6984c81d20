/*
 * Supplies the Windows separator, the executable's path from GetModuleFileNameW and the Documents
 * known folder, each converted from UTF-16 to UTF-8.
 */
#include "Folders.h"

#include <shlobj.h>
#include <windows.h>

#include <iterator>

#include "CodePage.h"

char PathDelim() { return '\\'; }

std::string ProgramPath() {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    return Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(buffer), n));
}

std::string SystemDocumentsFolder() {
    PWSTR known = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &known)))
        folder = Utf16ToUtf8(reinterpret_cast<const char16_t*>(known));
    // Freed whatever the outcome; CoTaskMemFree accepts null.
    CoTaskMemFree(known);
    return folder;
}
