#pragma once
// Asks the operating system to hand received bytes over at once. USB-serial converters otherwise
// hold short replies for their latency timer (16 ms on FTDI chips), which slows every exchange.

#include <string>

// After opening APort as AFd: the driver's low-latency flag and, where the converter has one and
// it is writable, the latency timer at 1 ms. True when either was taken; a refusal is harmless,
// the port only answers more slowly. Does nothing on Windows.
bool RequestLowLatency(int AFd, const std::string& APort);
