/*
 * Implements the session view with every display call ignored. It counts error messages and item
 * updates and remembers which item indexes reported, so that a session can run and be checked
 * without a window.
 */
#pragma once
// A session view that shows nothing and notes which items reported, for running the program's
// session without a window.

#include <string>
#include <vector>

#include "ProgramSession.h"

class TQuietView : public ISessionView {
public:
    void ShowMessage(TMessageKind AKind, const std::string&) override {
        if (AKind == mkError)
            ++Errors;
    }
    void LogMessage(TKLogType, const std::string&) override {}
    void ProgressStart(const std::string&, int, const std::string&) override {}
    void ProgressAdvance(const std::string&, int) override {}
    void ProgressStop(const std::string&) override {}
    // Negative indexes count as updates but are not remembered; Reported grows to cover the
    // highest index seen, e.g. index 5 first makes six entries.
    void ItemUpdated(int AIndex) override {
        ++Updates;
        if (AIndex >= 0) {
            if (size_t(AIndex) >= Reported.size())
                Reported.resize(size_t(AIndex) + 1, false);
            Reported[size_t(AIndex)] = true;
        }
    }
    bool WasReported(int AIndex) const { return AIndex >= 0 && size_t(AIndex) < Reported.size() && Reported[size_t(AIndex)]; }
    void ClearReported() { Reported.assign(Reported.size(), false); }

    long Updates = 0;
    int Errors = 0;
    std::vector<bool> Reported;
};
