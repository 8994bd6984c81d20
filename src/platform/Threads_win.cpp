#include "Threads.h"

#include <windows.h>

#include "CodePage.h"

void SetCurrentThreadName(const std::string& AName) {
    const std::u16string wide = Utf8ToUtf16(AName);
    SetThreadDescription(GetCurrentThread(), reinterpret_cast<const wchar_t*>(wide.c_str()));
}
