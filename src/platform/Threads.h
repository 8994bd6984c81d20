#pragma once
#include <string>

// Names the calling thread for debuggers and tools (truncated where the system limits it).
void SetCurrentThreadName(const std::string& AName);
