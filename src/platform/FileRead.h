#pragma once
// The one way the programs read a whole file from outside (configuration, settings, language,
// driver settings, firmware): only a regular file (after following symbolic links), at most a
// size that fits its kind, within a deadline. A FIFO, a device such as /dev/zero or a folder is
// refused at once with a message naming it, so nothing waits forever or grows without bound.
// Any thread.

#include <cstddef>
#include <string>

// Configuration, settings and language files: far above any real one, low enough that a broken
// or hostile file cannot exhaust memory while it is parsed.
constexpr size_t MaxDocumentFileSize = 1024u * 1024u;
constexpr int FileReadDeadlineMs = 10000;

enum TFileReadStatus {
    fsOk,
    fsMissing,    // no such file
    fsNotRegular, // a folder, FIFO, socket or device
    fsTooLarge,
    fsFailed,     // the system refused to open or read it, or the deadline passed
};

struct TFileRead {
    TFileReadStatus Status = fsFailed;
    std::string Content;
    // A sentence naming the file and why it was not read; empty on success.
    std::string Error;
};

TFileRead ReadRegularFile(const std::string& AFileName, size_t AMaxSize = MaxDocumentFileSize,
                          int ADeadlineMs = FileReadDeadlineMs);

// For the per-OS parts: a refusal naming the file, and the size bound's wording.
TFileRead FileReadRefusal(TFileReadStatus AStatus, const std::string& AFileName, const std::string& AWhy);
std::string FileSizeLimitText(size_t ABytes);
