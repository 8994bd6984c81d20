#include "LowLatency.h"

// The converter's latency is set in the device manager on Windows.
bool RequestLowLatency(int, const std::string&) { return false; }
