#pragma once
// The program part of the soak: the program's own session (the communication thread and its
// command queue, the items, the write sequence, the firmware gate and update) driven as a user
// would, on the main thread, against a faulty simulated regulator. It checks that every command
// it queues completes within its bound (watchdog), that a configuration write reported
// successful is committed in the device and one reported failed showed the failure and logged
// why, that an output test or a firmware update reported done is what the device does, that the
// gate follows the firmware, that what the items read is what the device holds, and that every
// configuration file it saves loads back whole.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ProgramSession.h"
#include "SessionPump.h"
#include "SoakTally.h"
#include "SoakWatchdog.h"

class TSimRegulatorDevice;

class TSessionSoak : private ISessionView {
public:
    // ADevice is the stand-in's device at position ADeviceIndex. Main thread only.
    TSessionSoak(unsigned ASeed, std::shared_ptr<TSimRegulatorDevice> ADevice, int ADeviceIndex,
                 std::string AFolder, bool AVerbose);
    ~TSessionSoak() override;

    void Run(int ASeconds);
    void Report(const char* AWhat);
    TSoakTally& Tally() { return FTally; }

private:
    // ISessionView
    void ShowMessage(TMessageKind AKind, const std::string& AText) override;
    void LogMessage(TKLogType ACode, const std::string& AText) override;
    void ProgressStart(const std::string& AID, int ASteps, const std::string& AText) override;
    void ProgressAdvance(const std::string& AID, int APosition) override;
    void ProgressStop(const std::string& AID) override;
    void ItemUpdated(int AIndex) override;
    void CommandCompleted(TComCommandCode ACommand, int32_t ARetCode) override;
    void Pause(int) override {}

    // Runs the thread's events and the 50 ms polling step until ADone holds (true) or
    // ATimeout passes (false).
    bool Pump(const std::function<bool()>& ADone, std::chrono::milliseconds ATimeout);
    // Pump for a command that must complete: past ABound the watchdog ends the run.
    void Await(const char* AName, std::chrono::seconds ABound, const std::function<bool()>& ADone);
    // Queues a command through ASend and waits for its completion; its return code, or -1 when
    // the session refused to queue it.
    int32_t Command(const char* AName, TComCommandCode ACommand, std::chrono::seconds ABound,
                    const std::function<bool()>& ASend);

    void Connect();
    bool ReadItems(const std::vector<int>& AIndices, std::chrono::milliseconds ATimeout);
    void ReadAndCompare();
    void SaveConfigurationFile();
    void WriteConfiguration();
    void TestOutput();
    void UpdateFirmware();

    TSoakTally FTally{"program"};
    std::mt19937 FRandom;
    std::string FFolder;
    bool FVerbose;
    std::shared_ptr<TSimRegulatorDevice> FDevice;
    std::unique_ptr<TProgramSession> FSession;
    std::unique_ptr<TSessionPump> FPump;
    TSoakWatchdog FWatchdog{"program"};

    // What the session reported; main thread only.
    std::map<TComCommandCode, int32_t> FCompletions;
    std::vector<bool> FReported;
    std::vector<std::pair<TMessageKind, std::string>> FMessages;
    std::set<std::string> FOpenProgress;
    long FErrorLogs = 0;
    long FDrops = 0;
    bool FWasConnected = false;
    int FNextImage = 1; // NC 1.7 first (the gate locks), then NB 1.7 (it opens again), ...

    TSoakCounts FConnects, FReads, FWrites, FTests, FUpdates, FFiles;
};
