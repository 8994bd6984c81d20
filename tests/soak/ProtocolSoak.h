#pragma once
// The protocol part of the soak: the Lumen protocol over the Ferrolink plug-in (loaded by path)
// over the D2XX stand-in, called directly. It polls, writes configurations with the device's
// handshake and reads them back, switches output tests and updates the firmware, and checks that
// a write, commit or update reported successful is what the device holds, a read reported
// successful returned the device's bytes, a failed call raised an error, and every status file
// it saves reads back whole.

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FirmwareImage.h"
#include "SoakTally.h"
#include "SoakWatchdog.h"

class TComDriver;
class TComProtoLumen;
class TSimRegulatorDevice;

class TProtocolSoak {
public:
    // ADevice is the stand-in's device at position ADeviceIndex.
    TProtocolSoak(unsigned ASeed, std::shared_ptr<TSimRegulatorDevice> ADevice, int ADeviceIndex,
                  std::string AFolder, bool AVerbose);
    ~TProtocolSoak();

    void Run(int ASeconds);
    // The counters so far, one line.
    void Report(const char* AWhat);
    TSoakTally& Tally() { return FTally; }

private:
    template <class TFunc> bool Call(const char* AName, TFunc AFunc, TSoakCounts& ACounts, bool ASaysWhy = true);
    void Poll();
    void WriteConfiguration();
    void TestOutput();
    void UpdateFirmware();
    void Update();
    void Reconnect();
    void SaveStatus();

    TSoakTally FTally{"protocol"};
    std::mt19937 FRandom;
    std::string FFolder;
    bool FVerbose;
    std::shared_ptr<TSimRegulatorDevice> FDevice;
    std::unique_ptr<TComDriver> FDriver;
    std::unique_ptr<TComProtoLumen> FProto;
    std::vector<TSegments> FImages;
    int FNextImage = 1; // the simulator starts as NB16; NC17 first, then NB17, ...
    TSoakWatchdog FWatchdog{"protocol"};
    long FErrorEvents = 0;
    long FFailuresInRow = 0;
    long FRound = 0;
    TSoakCounts FReads, FWrites, FCommits, FUpdates, FUpdateSteps, FConnects;
};
