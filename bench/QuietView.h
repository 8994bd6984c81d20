#pragma once
// A session view that shows nothing and counts item updates, for running the program's session
// without a window.

#include "ProgramSession.h"

class TQuietView : public ISessionView {
public:
    void ShowMessage(TMessageKind, const std::string&) override {}
    void LogMessage(TKLogType, const std::string&) override {}
    void ProgressStart(const std::string&, int, const std::string&) override {}
    void ProgressAdvance(const std::string&, int) override {}
    void ProgressStop(const std::string&) override {}
    void ItemUpdated(int) override { ++Updates; }
    long Updates = 0;
};
