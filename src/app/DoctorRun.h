#pragma once
// The connection doctor for a window: run on a thread of its own, so the window stays responsive
// while the doctor waits for the regulator, and watched by the window's timer (its step and,
// once done, its findings). Also the setup for the program's own drivers and what a window shows
// of the result.
//
// Threads: a TDoctorRun is created, started, polled and freed on one thread (the user-interface
// thread); the doctor's thread writes only the step and the findings, under the run's lock. The
// destructor stops a running doctor and waits for it.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ComTypes.h"
#include "Doctor.h"

class TPluginList;

// Every loaded driver (AChosen the one the connection goes through, with its current settings)
// and the protocol's settings as the program holds them.
TDoctorSetup ProgramDoctorSetup(const TPluginList& ADrivers, int AChosen);

// The doctor opens the port itself: it may be started while no regulator answers on the
// connection (the program disconnects first), not while one does, so that nothing running on a
// working connection (a write, a firmware update) is cut off.
bool CanDiagnose(TComConnectionStatus AStatus);

// One line over the findings: all well, warnings, or failures; and its colour.
std::string DoctorSummary(const std::vector<TDoctorFinding>& AFindings);
uint32_t VerdictRGB(TDoctorVerdict AVerdict);

class TDoctorRun {
public:
    TDoctorRun() = default;
    ~TDoctorRun();
    TDoctorRun(const TDoctorRun&) = delete;
    TDoctorRun& operator=(const TDoctorRun&) = delete;

    // Starts the checks; false while a run is still going. The drivers in ASetup must stay loaded
    // and unconnected by anyone else until Running() is false.
    bool Start(TDoctorSetup ASetup);
    bool Running() const { return FRunning.load(); }
    // Gives up the run: the doctor ends at its next step (within about a second, the time of one
    // try at the regulator) and its findings are incomplete.
    void Stop() { FStop = true; }
    bool Stopped() const { return FStop.load(); }
    // Grows with every step and at the end: a window redraws only when it moved.
    uint64_t Revision() const { return FRevision.load(); }
    // What the doctor is doing ("connect", "trying 115200 Bd with CRC-16 type 1", ...).
    std::string Step() const;
    // The last run's findings; empty before the first run ends.
    std::vector<TDoctorFinding> Findings() const;

private:
    void Join();

    std::thread FThread;
    std::atomic<bool> FRunning{false};
    std::atomic<bool> FStop{false};
    std::atomic<uint64_t> FRevision{0};
    mutable std::mutex FLock; // guards FStep and FFindings
    std::string FStep;
    std::vector<TDoctorFinding> FFindings;
};
