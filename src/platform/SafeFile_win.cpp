#include "SafeFile.h"

#include <windows.h>

#include <atomic>

#include "CodePage.h"
#include "SystemError_win.h"

namespace {

// A name no other save uses at the same time, so two saves never share a temporary file.
std::string TemporaryName(const std::string& AFileName) {
    static std::atomic<unsigned> counter{0};
    const unsigned long process = GetCurrentProcessId();
    return AFileName + ".~" + std::to_string(process) + "_" + std::to_string(++counter) + ".tmp";
}

std::wstring Wide(const std::string& AUtf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, AUtf8.data(), int(AUtf8.size()), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, AUtf8.data(), int(AUtf8.size()), w.data(), n);
    return w;
}

std::string LastError() { return SystemErrorText(GetLastError()); }

} // namespace

std::string ReplaceFileContent(const std::string& AFileName, const std::string& AContent) {
    const std::string temporary = TemporaryName(AFileName);
    const std::wstring wideTemporary = Wide(temporary);
    HANDLE file = CreateFileW(wideTemporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return LastError();
    DWORD written = 0;
    bool ok = WriteFile(file, AContent.data(), DWORD(AContent.size()), &written, nullptr) &&
              written == AContent.size() && FlushFileBuffers(file);
    std::string error = ok ? std::string() : LastError();
    CloseHandle(file);
    // MoveFileExW rather than ReplaceFileW: a failing ReplaceFileW may leave a backup file of
    // its own beside the target. Write-through: the rename is on the disk when the call returns.
    if (ok && !MoveFileExW(wideTemporary.c_str(), Wide(AFileName).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        error = LastError();
    }
    if (!ok)
        DeleteFileW(wideTemporary.c_str());
    return error;
}
