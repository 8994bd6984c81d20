#include "Threads.h"

#ifdef _WIN32
#include <windows.h>
#include "CodePage.h"
#else
#include <pthread.h>
#endif

void SetCurrentThreadName(const std::string& AName) {
#ifdef _WIN32
    const std::u16string wide = Utf8ToUtf16(AName);
    SetThreadDescription(GetCurrentThread(), reinterpret_cast<const wchar_t*>(wide.c_str()));
#else
    // Linux allows 15 bytes; cut at a character boundary so tools show valid UTF-8.
    std::string name = AName.substr(0, 15);
    if (AName.size() > 15) {
        while (!name.empty() && (static_cast<unsigned char>(AName[name.size()]) & 0xC0) == 0x80)
            name.pop_back();
    }
    pthread_setname_np(pthread_self(), name.c_str());
#endif
}
