#include "AppendFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

TAppendFile::~TAppendFile() { Close(); }

std::string TAppendFile::Create(const std::string& AFileName) {
    Close();
    const int handle = ::open(AFileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (handle < 0)
        return std::strerror(errno);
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
        return std::strerror(EBADF);
    size_t done = 0;
    while (done < APiece.size()) {
        ssize_t written;
        do
            written = ::write(FHandle, APiece.data() + done, APiece.size() - done);
        while (written < 0 && errno == EINTR);
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            // A file is cut back to its last whole piece; a pipe cannot be, but there a piece of
            // at most the pipe's atomic size is never taken in part.
            if (done > 0 && FOwned && ::ftruncate(FHandle, static_cast<off_t>(FSize)) == 0)
                ::lseek(FHandle, static_cast<off_t>(FSize), SEEK_SET);
            return std::strerror(error);
        }
        done += static_cast<size_t>(written);
    }
    FSize += static_cast<long long>(done);
    return {};
}

void TAppendFile::Sync() {
    if (FHandle >= 0 && FOwned)
        ::fdatasync(FHandle);
}

void TAppendFile::Close() {
    if (FHandle >= 0 && FOwned)
        ::close(FHandle);
    FHandle = -1;
    FOwned = false;
}
