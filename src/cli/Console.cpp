/*
 * Console plumbing for the command-line tool: results go to standard output, and its first write
 * failure is kept, so any later result also reports failure. SIGINT and SIGTERM only set an atomic
 * flag that long waits poll through Interrupted. Messages go to stderr, filtered by the quiet and
 * verbose levels. Progress bars redraw one stderr line with a carriage return on a terminal, or
 * print plain caption and count lines otherwise. BreakLine ends an open bar line before any other
 * output.
 */
#include "Console.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {
std::atomic<bool> GInterrupted{false};
// Sticky: once set, WriteResult returns false even for later writes that succeed.
int GStdoutError = 0; // the first errno of a failed write to standard output

// Only stores to a lock-free-usable atomic, which is all a signal handler may do here.
extern "C" void OnInterrupt(int) {
    GInterrupted.store(true);
}
} // namespace

bool WriteResult(const std::string& AText) {
    // Cleared first so that a failure leaving errno at zero is recorded as EIO instead.
    errno = 0;
    if (std::fwrite(AText.data(), 1, AText.size(), stdout) != AText.size() || std::fflush(stdout) != 0) {
        if (GStdoutError == 0)
            GStdoutError = errno ? errno : EIO;
        // Clearing the stream's error flag lets later writes be tried again.
        std::clearerr(stdout);
        return false;
    }
    return GStdoutError == 0;
}

std::string StdoutFailure() {
    // The flush surfaces failures of data still buffered; an empty result means standard output
    // never failed.
    errno = 0;
    if (std::fflush(stdout) != 0 && GStdoutError == 0)
        GStdoutError = errno ? errno : EIO;
    return GStdoutError ? std::strerror(GStdoutError) : std::string();
}

void InstallInterruptHandler() {
    std::signal(SIGINT, OnInterrupt);
#ifdef SIGTERM
    std::signal(SIGTERM, OnInterrupt);
#endif
#ifdef SIGPIPE
    // With SIGPIPE ignored, writing to a closed pipe fails with an error that WriteResult records,
    // and the process is not killed.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

bool Interrupted() { return GInterrupted.load(); }
void ClearInterrupted() { GInterrupted.store(false); }

const char* SeverityName(TKLogType ACode) {
    switch (ACode) {
    case lgError:
        return "error";
    case lgWarning:
        return "warning";
    case lgNote:
        return "note";
    case lgHint:
        return "hint";
    case lgInfo:
        return "info";
    case lgInputError:
        return "input error";
    case lgIOError:
        return "I/O error";
    default:
        return "message";
    }
}

std::string JsonString(const std::string& AText) {
    std::string out = "\"";
    for (const char ch : AText) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

void ReportMessage(const TConsoleLevel& ALevel, TKLogType ACode, const std::string& AText) {
    // Errors always print; Quiet drops everything else, and info also needs Verbose. For example,
    // a warning under Quiet prints nothing.
    const bool error = ACode == lgError || ACode == lgIOError;
    if (!error && ALevel.Quiet)
        return;
    if (ACode == lgInfo && !ALevel.Verbose)
        return;
    std::fprintf(stderr, "%s: %s\n", SeverityName(ACode), AText.c_str());
    std::fflush(stderr);
}

void TConsoleProgress::Start(const std::string& AID, int ASteps, const std::string& ACaption) {
    TBar& bar = FBars[AID];
    // Steps of zero or less become 1, so Draw never divides by zero. Shown starts at -1, and
    // starting an existing ID resets its bar.
    bar = TBar{ASteps > 0 ? ASteps : 1, 0, -1, ACaption};
    if (FQuiet)
        return;
    if (FTerminal) {
        Draw(bar, true);
    } else {
        std::fprintf(stderr, "%s\n", ACaption.c_str());
        std::fflush(stderr);
    }
}

void TConsoleProgress::Advance(const std::string& AID, int APosition) {
    auto it = FBars.find(AID);
    if (it == FBars.end())
        return;
    TBar& bar = it->second;
    // A position of 0 means one step on. With 10 steps at 9, Advance(0) gives 10, and a further
    // one stays clamped at 10.
    bar.Position = APosition == 0 ? bar.Position + 1 : APosition;
    if (bar.Position > bar.Steps)
        bar.Position = bar.Steps;
    // Off a terminal, advances print nothing; only the caption at Start and the final count at
    // Stop appear.
    if (!FQuiet && FTerminal)
        Draw(bar, false);
}

void TConsoleProgress::Stop(const std::string& AID) {
    auto it = FBars.find(AID);
    if (it == FBars.end())
        return;
    if (!FQuiet) {
        if (FTerminal) {
            Draw(it->second, true);
            BreakLine();
        } else {
            std::fprintf(stderr, "%s %d/%d\n", it->second.Caption.c_str(), it->second.Position, it->second.Steps);
            std::fflush(stderr);
        }
    }
    FBars.erase(it);
}

void TConsoleProgress::BreakLine() {
    if (!FLineOpen)
        return;
    std::fputc('\n', stderr);
    std::fflush(stderr);
    FLineOpen = false;
}

void TConsoleProgress::Draw(TBar& ABar, bool AForce) {
    // For example, 3 of 7 steps is 42 percent, which fills 42*30/100 = 12 of the 30 cells;
    // unforced calls redraw only when the percent changes.
    const int percent = ABar.Position * 100 / ABar.Steps;
    if (percent == ABar.Shown && !AForce)
        return;
    ABar.Shown = percent;
    constexpr int Width = 30;
    const int filled = percent * Width / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(Width - filled), '-');
    // The line starts with a carriage return and has no newline, so the line is left open until
    // BreakLine.
    std::fprintf(stderr, "\r%s [%s] %3d %%", ABar.Caption.c_str(), bar.c_str(), percent);
    std::fflush(stderr);
    FLineOpen = true;
}
