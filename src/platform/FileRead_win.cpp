#include "FileRead.h"

#include <filesystem>
#include <fstream>

// Regular files on Windows do not block; the deadline is kept for the interface.
TFileRead ReadRegularFile(const std::string& AFileName, size_t AMaxSize, int ADeadlineMs) {
    std::error_code ec;
    const std::filesystem::path path(std::u8string(AFileName.begin(), AFileName.end()));
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        return FileReadRefusal(fsMissing, AFileName, "does not exist");
    if (!std::filesystem::is_regular_file(status))
        return FileReadRefusal(fsNotRegular, AFileName, "is not a regular file");
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return FileReadRefusal(fsFailed, AFileName, "cannot be read: " + ec.message());
    if (size > AMaxSize)
        return FileReadRefusal(fsTooLarge, AFileName, FileSizeLimitText(AMaxSize));
    std::ifstream in(path, std::ios::binary);
    TFileRead result;
    result.Content.resize(static_cast<size_t>(size));
    if (!in || (size > 0 && !in.read(result.Content.data(), static_cast<std::streamsize>(size))))
        return FileReadRefusal(fsFailed, AFileName, "cannot be read");
    (void)ADeadlineMs;
    result.Status = fsOk;
    return result;
}
