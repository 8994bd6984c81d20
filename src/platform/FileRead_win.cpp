#include "FileRead.h"

#include <windows.h>

#include "Clock.h"
#include "CodePage.h"
#include "SystemError_win.h"

namespace {

TFileRead Refusal(TFileReadStatus AStatus, const std::string& AFileName, const std::string& AWhy, DWORD ACode) {
    return FileReadRefusal(AStatus, AFileName, AWhy + ": " + SystemErrorText(ACode));
}

} // namespace

TFileRead ReadRegularFile(const std::string& AFileName, size_t AMaxSize, int ADeadlineMs) {
    // The wide form: names are UTF-8, which the ANSI functions would read in the ANSI code page.
    // Backup semantics lets a folder be opened, so that it is named as what it is.
    const std::u16string wide = Utf8ToUtf16(AFileName);
    HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return FileReadRefusal(fsMissing, AFileName, "does not exist");
        return Refusal(fsFailed, AFileName, "cannot be opened", error);
    }
    struct TCloser {
        HANDLE Handle;
        ~TCloser() { CloseHandle(Handle); }
    } closer{file};
    // The kind and size of what was opened: a pipe would wait for its writer, a device (CON,
    // NUL, COM1) may never end.
    switch (GetFileType(file)) {
    case FILE_TYPE_DISK:
        break;
    case FILE_TYPE_PIPE:
        return FileReadRefusal(fsNotRegular, AFileName, "is a pipe, not a regular file");
    case FILE_TYPE_CHAR:
        return FileReadRefusal(fsNotRegular, AFileName, "is a device, not a regular file");
    default:
        return FileReadRefusal(fsNotRegular, AFileName, "is not a regular file");
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info))
        return Refusal(fsFailed, AFileName, "cannot be read", GetLastError());
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return FileReadRefusal(fsNotRegular, AFileName, "is a folder, not a file");
    const unsigned long long size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > AMaxSize)
        return FileReadRefusal(fsTooLarge, AFileName, FileSizeLimitText(AMaxSize));
    TFileRead result;
    const double deadline = MonotonicMs() + ADeadlineMs;
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr))
            return Refusal(fsFailed, AFileName, "cannot be read", GetLastError());
        if (n == 0)
            break;
        // A file still growing while it is read is held to the same bound.
        if (result.Content.size() + n > AMaxSize)
            return FileReadRefusal(fsTooLarge, AFileName, FileSizeLimitText(AMaxSize));
        result.Content.append(buffer, n);
        if (MonotonicMs() > deadline)
            return FileReadRefusal(fsFailed, AFileName,
                                   "could not be read within " + std::to_string(ADeadlineMs / 1000) + " s");
    }
    result.Status = fsOk;
    return result;
}
