/*
 * Windows form of the whole-piece file, with the same contract. Names are opened in UTF-16,
 * standard output is switched to binary, and each pass of the loop makes one _write call, whose
 * count is an unsigned int.
 */
#include "AppendFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include "CodePage.h"

TAppendFile::~TAppendFile() { Close(); }

std::string TAppendFile::Create(const std::string& AFileName) {
    Close();
    // The wide form: names are UTF-8, which the narrow one would read in the ANSI code page.
    const std::u16string wide = Utf8ToUtf16(AFileName);
    // While the file is open, others may read it but not write to it; binary mode stops newline
    // translation.
    const int handle = _wsopen(reinterpret_cast<const wchar_t*>(wide.c_str()),
                               _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _SH_DENYWR, _S_IREAD | _S_IWRITE);
    if (handle < 0)
        return std::strerror(errno);
    FHandle = handle;
    FOwned = true;
    FSize = 0;
    return {};
}

void TAppendFile::UseStandardOutput() {
    Close();
    _setmode(1, _O_BINARY); // rows end with CR LF already
    FHandle = 1;
    FOwned = false;
    FSize = 0;
}

std::string TAppendFile::Append(const std::string& APiece) {
    if (FHandle < 0)
        return std::strerror(EBADF);
    size_t done = 0;
    while (done < APiece.size()) {
        const int written = _write(FHandle, APiece.data() + done, static_cast<unsigned>(APiece.size() - done));
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            // Example: FSize 500 and a piece failing after 120 bytes; the file is cut to 500 and
            // the position set there, but only if the cut succeeded.
            if (done > 0 && FOwned && _chsize_s(FHandle, FSize) == 0)
                _lseeki64(FHandle, FSize, SEEK_SET);
            return std::strerror(error);
        }
        done += static_cast<size_t>(written);
    }
    FSize += static_cast<long long>(done);
    return {};
}

void TAppendFile::Sync() {
    if (FHandle >= 0 && FOwned)
        _commit(FHandle);
}

void TAppendFile::Close() {
    if (FHandle >= 0 && FOwned)
        _close(FHandle);
    // Cleared even for standard output, which stays open in binary mode.
    FHandle = -1;
    FOwned = false;
}
