#pragma once
// A process-wide localizable message text: a Czech default that a language file may replace
// by key. Each layer declares the texts it reports; the program's key table refers to them.
// Read and written from any thread.

#include <mutex>
#include <string>

class TMessageText {
public:
    explicit TMessageText(const char* ADefault) : FDefault(ADefault), FText(ADefault) {}
    TMessageText(const TMessageText&) = delete;
    TMessageText& operator=(const TMessageText&) = delete;

    std::string Get() const {
        std::lock_guard<std::mutex> lock(FLock);
        return FText;
    }
    void Set(const std::string& AText) {
        std::lock_guard<std::mutex> lock(FLock);
        FText = AText;
    }
    void Restore() { Set(FDefault); }
    const char* Default() const { return FDefault; }
    operator std::string() const { return Get(); }

private:
    const char* FDefault;
    mutable std::mutex FLock; // guards FText
    std::string FText;
};

// printf-style "%s" substitution of one text argument (the message formats name one device or
// file). Only the first "%s" is replaced; other characters are kept.
std::string FormatMsg(const std::string& AFormat, const std::string& AArg);
