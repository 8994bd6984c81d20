#pragma once
// The connection doctor: why the program does not connect, and how well it talks. Seven checks
// in order (driver plug-ins, devices, permission, conflicts, latency, connect, clock), each ok, a
// warning or a failure, with a one-line explanation and the fix. It reads what the system and the
// regulator tell and never writes to the regulator. The window and trellion-cli show the result.
//
// Threads: RunDoctor runs on any one thread and takes seconds (it waits for the regulator); the
// drivers in the setup must not be connected by another thread meanwhile, and their default
// settings are only read.

#include <functional>
#include <string>
#include <vector>

#include "DoctorLink.h"

class TComDriver;

enum TDoctorVerdict : int { dvOk, dvWarning, dvFailure };

struct TDoctorFinding {
    std::string Key;   // "drivers", "devices", "permission", "conflicts", "latency", "connect", "clock"
    std::string Title; // "Driver plug-ins", ...
    TDoctorVerdict Verdict = dvOk;
    std::string Text;  // one line: what was found
    std::string Fix;   // one line: what to do; empty when nothing is to be done
    std::vector<std::string> Details;
};

struct TDoctorDriver {
    std::string Path;
    TComDriver* Driver = nullptr; // nullptr: it did not load
};

struct TDoctorSetup {
    std::vector<TDoctorDriver> Drivers; // every driver the program uses
    int Chosen = 0;                     // the one the connection goes through
    std::string DriverProps;            // its settings document
    std::string ProtocolProps;          // the protocol's settings document; empty: the defaults
    int Exchanges = 50;                 // the measurement run
    // A latency timer above this many ms is worth changing.
    int LatencyLimitMs = 2;
    // A regulator clock further off than this many seconds is worth setting.
    int ClockLimitS = 120;
    // True once the caller gave up (any thread): the doctor ends at its next step and its
    // findings are incomplete. Empty: it runs to the end.
    std::function<bool()> Stopped;
};

TDoctorVerdict WorstVerdict(const std::vector<TDoctorFinding>& AFindings);
const char* VerdictName(TDoctorVerdict AVerdict);

// AStep hears what is being done, for a progress line.
std::vector<TDoctorFinding> RunDoctor(const TDoctorSetup& ASetup, const TDoctorStep& AStep = {});

// Plain text, one block per check; what the window copies and the command line prints.
std::string DoctorText(const std::vector<TDoctorFinding>& AFindings);
