#pragma once
// An instance's connection identifier. The communication thread rewrites it on every connect and
// disconnect while the host's user-interface thread asks for it at any time, so it is only ever
// handed out as a copy taken under its own lock.

#include <mutex>
#include <string>
#include <utility>

class TConnectionName {
public:
    void Set(std::u16string AText) {
        std::lock_guard<std::mutex> lock(FLock);
        FText.swap(AText);
    }

    std::u16string Get() const {
        std::lock_guard<std::mutex> lock(FLock);
        return FText;
    }

private:
    mutable std::mutex FLock;
    std::u16string FText;
};
