#pragma once
// The console around trellion-cli: Ctrl+C, messages with their severity on standard error,
// progress bars (or plain lines when not on a terminal), JSON texts.
// Main thread only, except that the interrupt flag is set from the signal handler.

#include <map>
#include <string>

#include "Types.h"

// Results on standard output, flushed at once. A failed write (closed, a full disk, a reader that
// went away) is remembered: the run must end with an error, never look like an empty result.
bool WriteResult(const std::string& AText);
// Flushes; the system's reason when standard output could not be written, else empty.
std::string StdoutFailure();

// Ctrl+C sets a flag instead of ending the process, so the communication thread can be stopped
// cleanly; the main loop polls it. A reader that goes away makes writes fail instead of ending
// the process (see WriteResult).
void InstallInterruptHandler();
bool Interrupted();
// Tests and a repeated run may clear it.
void ClearInterrupted();

// "error", "warning", ... for a severity.
const char* SeverityName(TKLogType ACode);

// A JSON string literal of a UTF-8 text, quotes included.
std::string JsonString(const std::string& AText);

// Where the front end's messages go: errors always, other severities unless quiet, information
// only when verbose.
struct TConsoleLevel {
    bool Quiet = false;
    bool Verbose = false;
};

// Writes "<severity>: <text>" to standard error when the level lets it through.
void ReportMessage(const TConsoleLevel& ALevel, TKLogType ACode, const std::string& AText);

// Progress of the thread's long actions on standard error: a bar redrawn in place on a terminal,
// a line at the start and the end otherwise, nothing when quiet.
class TConsoleProgress {
public:
    TConsoleProgress(bool AQuiet, bool ATerminal) : FQuiet(AQuiet), FTerminal(ATerminal) {}
    void Start(const std::string& AID, int ASteps, const std::string& ACaption);
    // APosition 0: one step further.
    void Advance(const std::string& AID, int APosition);
    void Stop(const std::string& AID);
    // Ends a bar line in progress, so that a message printed next starts on its own line.
    void BreakLine();

private:
    struct TBar {
        int Steps = 0;
        int Position = 0;
        int Shown = -1; // percent last drawn
        std::string Caption;
    };
    void Draw(TBar& ABar, bool AForce);

    bool FQuiet;
    bool FTerminal;
    bool FLineOpen = false;
    std::map<std::string, TBar> FBars;
};
