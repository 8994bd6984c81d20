// The driver's settings and localization documents through Ferrolink's exports, as the
// program hands them over: the default settings (handle 0) and an open instance. Whatever the
// driver accepted it must save again, and its own saved document must load back.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Plugin.h"

namespace {

TPlugin& Driver() {
    static std::unique_ptr<TPlugin> driver = [] {
        auto plugin = CreatePlugin<TPlugin>(FERROLINK_PATH);
        if (!plugin->Loaded())
            __builtin_trap();
        return plugin;
    }();
    return *driver;
}

void RoundTrip(TPlugin& ADriver, uint32_t AHandle, const std::string& ADocument) {
    if (!ADriver.PropLoad(AHandle, ADocument))
        return;
    std::string saved;
    if (!ADriver.PropSave(AHandle, saved) || !ADriver.PropLoad(AHandle, saved))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    // The boundary carries zero-terminated text: a zero byte ends the document there.
    const std::string document(reinterpret_cast<const char*>(AData), ASize);
    const std::string text = document.substr(0, document.find('\0'));
    TPlugin& driver = Driver();
    driver.LocalizationLoad(0, text);
    RoundTrip(driver, 0, text);
    uint32_t handle = 0;
    if (driver.Open(handle)) {
        RoundTrip(driver, handle, text);
        driver.Close(handle);
    }
    return 0;
}
