#include "Threads.h"

#include <pthread.h>

void SetCurrentThreadName(const std::string& AName) {
    // Linux allows 15 bytes; cut at a character boundary so tools show valid UTF-8.
    std::string name = AName.substr(0, 15);
    if (AName.size() > 15) {
        while (!name.empty() && (static_cast<unsigned char>(AName[name.size()]) & 0xC0) == 0x80)
            name.pop_back();
    }
    pthread_setname_np(pthread_self(), name.c_str());
}
