#include "Threads.h"

#include <windows.h>

#include "CodePage.h"

// Looked up at run time: older kernels lack it, and some SDK headers do not declare it.
void SetCurrentThreadName(const std::string& AName) {
    using TSetThreadDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const auto setDescription = reinterpret_cast<TSetThreadDescription>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (!setDescription)
        return;
    const std::u16string wide = Utf8ToUtf16(AName);
    setDescription(GetCurrentThread(), reinterpret_cast<const wchar_t*>(wide.c_str()));
}
