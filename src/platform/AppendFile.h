#pragma once
// A file that only grows by whole pieces: each Append is one write to the system, and a piece
// the system took only in part (a full disk) is cut off again, so a reader, or a process killed
// at any moment, never sees half a piece. No buffering here: what Append returned true for is
// in the system's hands. One thread at a time.

#include <string>

class TAppendFile {
public:
    TAppendFile() = default;
    ~TAppendFile();
    TAppendFile(const TAppendFile&) = delete;
    TAppendFile& operator=(const TAppendFile&) = delete;

    // Creates AFileName, or empties it when it exists. The system's reason when it cannot.
    std::string Create(const std::string& AFileName);
    // Writes to the standard output (not closed by Close).
    void UseStandardOutput();
    bool IsOpen() const { return FHandle >= 0; }

    // The system's reason when APiece could not be written whole (nothing of it stays then).
    std::string Append(const std::string& APiece);
    // Asks the system to put what was written on the disk (files only).
    void Sync();
    void Close();

private:
    int FHandle = -1;
    bool FOwned = false;
    long long FSize = 0; // bytes written so far, where a cut-off piece is cut back to
};
