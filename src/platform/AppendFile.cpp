/*
 * Writes strings to one handle, each one whole or not at all, and reports the system's reason on
 * failure. Create or UseStandardOutput chooses the target and closes any earlier one first. Append
 * loops over partial writes and counts only complete pieces in FSize. Sync and Close act only on a
 * handle the object opened itself, which FOwned records, so standard output is never truncated,
 * synced or closed.
 */
#include "AppendFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace {

std::string SystemReason(int AError) { return std::strerror(AError); }

long long WriteOnce(int AHandle, const char* AData, size_t ASize) {
#ifdef _WIN32
    return _write(AHandle, AData, static_cast<unsigned>(ASize));
#else
    // On POSIX a write interrupted by a signal is retried; the Windows branch makes a single call.
    ssize_t written;
    do
        written = ::write(AHandle, AData, ASize);
    while (written < 0 && errno == EINTR);
    return written;
#endif
}

} // namespace

TAppendFile::~TAppendFile() { Close(); }

std::string TAppendFile::Create(const std::string& AFileName) {
    Close();
#ifdef _WIN32
    // Other processes may read the file while it is open but not write to it; binary mode keeps
    // bytes unchanged.
    const int handle = _sopen(AFileName.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _SH_DENYWR,
                              _S_IREAD | _S_IWRITE);
#else
    // O_CLOEXEC keeps the handle out of child processes.
    const int handle = ::open(AFileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
#endif
    if (handle < 0)
        return SystemReason(errno);
    FHandle = handle;
    FOwned = true;
    FSize = 0;
    return {};
}

void TAppendFile::UseStandardOutput() {
    Close();
    FHandle = 1;
    FOwned = false;
    FSize = 0;
}

std::string TAppendFile::Append(const std::string& APiece) {
    if (FHandle < 0)
        return SystemReason(EBADF);
    size_t done = 0;
    while (done < APiece.size()) {
        const long long written = WriteOnce(FHandle, APiece.data() + done, APiece.size() - done);
        // A write that takes zero bytes counts as a full disk (ENOSPC), so the loop cannot spin
        // forever.
        if (written <= 0) {
            // errno is read before truncation or seeking can overwrite it.
            const int error = written < 0 ? errno : ENOSPC;
            // A file is cut back to its last whole piece; a pipe cannot be, but there a piece of
            // at most the pipe's atomic size is never taken in part.
            if (done > 0 && FOwned) {
#ifdef _WIN32
                _chsize_s(FHandle, FSize);
#else
                // Example: FSize 1000, a 300-byte piece, 200 bytes taken, then a failure; the file
                // is cut to 1000 and the position moved back there. The seek happens only if the
                // cut succeeded.
                if (::ftruncate(FHandle, static_cast<off_t>(FSize)) == 0)
                    ::lseek(FHandle, static_cast<off_t>(FSize), SEEK_SET);
#endif
            }
            return SystemReason(error);
        }
        done += static_cast<size_t>(written);
    }
    // FSize grows only after a whole piece; an empty piece writes nothing and succeeds.
    FSize += static_cast<long long>(done);
    return {};
}

void TAppendFile::Sync() {
    if (FHandle < 0 || !FOwned)
        return;
#ifdef _WIN32
    _commit(FHandle);
#else
    ::fdatasync(FHandle);
#endif
}

void TAppendFile::Close() {
    if (FHandle >= 0 && FOwned) {
#ifdef _WIN32
        _close(FHandle);
#else
        ::close(FHandle);
#endif
    }
    // Cleared for standard output as well, so IsOpen turns false.
    FHandle = -1;
    FOwned = false;
}
