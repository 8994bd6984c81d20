#pragma once
// A serial line as a plain terminal device (termios), for devices the serial port library does not
// describe, such as pseudo-terminals. Unix-like systems only; elsewhere OpenPosixLine fails.

#include <memory>
#include <string>

#include "SerialLine.h"

std::unique_ptr<TSerialLine> OpenPosixLine(const std::string& APort);

// Takes an advisory exclusive lock on an open port so that a second instance of the driver finds
// it busy. False when another holder has it; true where locks are unsupported.
bool LockPortExclusive(int AFd);
