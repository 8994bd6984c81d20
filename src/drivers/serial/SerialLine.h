#pragma once
// TSerialLine: one open serial port as the driver instance uses it: line settings, whole writes,
// reads that wait a bounded time, purging both directions.
//
// Threads: used by the one thread that owns the driver instance.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "LineSettings.h"

class TSerialLine {
public:
    virtual ~TSerialLine() = default;

    // Speed, data bits, parity and stop bits of ASettings; no flow control of any kind.
    virtual bool Configure(const TLineSettings& ASettings) = 0;
    // Writes all ACount bytes within ATimeoutMs; false on an error or when time ran out.
    virtual bool Write(const uint8_t* AData, size_t ACount, int ATimeoutMs) = 0;
    // Up to ACount bytes, waiting at most AWaitMs for the first of them (0: only what has
    // arrived). The number of bytes read, 0 when none came, -1 when the port failed.
    virtual int Read(uint8_t* ABuffer, size_t ACount, int AWaitMs) = 0;
    // Drops everything received and not yet read, and everything not yet sent.
    virtual bool Purge() = 0;
    // The operating system's file descriptor; -1 where there is none.
    virtual int FileDescriptor() const = 0;
};

// Opens APort through the serial port library; on Unix-like systems a terminal device the
// library cannot describe (a pseudo-terminal, for example) is opened as a plain terminal.
// nullptr when the port does not exist, is busy or refuses to open.
std::unique_ptr<TSerialLine> OpenSerialLine(const std::string& APort);
