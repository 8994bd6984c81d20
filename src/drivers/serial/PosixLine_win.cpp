#include "PosixLine.h"

// Windows has no terminal devices outside the serial port library, and no advisory locks.
std::unique_ptr<TSerialLine> OpenPosixLine(const std::string&) { return nullptr; }
bool LockPortExclusive(int) { return true; }
