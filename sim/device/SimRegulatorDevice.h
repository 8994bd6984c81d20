#pragma once
// The simulated regulator as a device of the D2XX stand-in: its USB-serial converter and link
// timing in front of the model. The stand-in serialises every call under the device's Lock().
//
// When the device has disappeared (the vanish fault) it refuses Open, and an open handle fails
// its writes with an I/O error and reads nothing until the device is back; the same handle
// then works again.

#include <memory>
#include <vector>

#include "SimDevice.h"
#include "SimUnit.h"

class TSimRegulatorDevice : public TSimDevice {
public:
    TSimRegulatorDevice(const TSimOptions& AOptions, int AIndex);

    // For tests and runners in the same process; take Lock() while using it.
    TSimUnit& Unit() { return *FUnit; }

    std::string Description() const override;
    std::string SerialNumber() const override;
    TSimFtStatus Open() override;
    void Close() override;
    TSimFtStatus SetBaudRate(uint32_t ABaudRate) override;
    TSimFtStatus SetDataCharacteristics(uint8_t AWordLength, uint8_t AStopBits, uint8_t AParity) override;
    TSimFtStatus SetFlowControl(uint16_t AFlowControl, uint8_t AXon, uint8_t AXoff) override;
    TSimFtStatus SetTimeouts(uint32_t AReadTimeout, uint32_t AWriteTimeout) override;
    TSimFtStatus SetLatencyTimer(uint8_t AMilliseconds) override;
    TSimFtStatus Write(const uint8_t* AData, uint32_t ACount, uint32_t& AWritten, double ANowMs) override;
    uint32_t Available(double ANowMs) override;
    uint32_t Read(uint8_t* ABuffer, uint32_t ACount, double ANowMs) override;
    double NextAvailableAt(double ANowMs) override;
    TSimFtStatus Purge(uint32_t AMask) override;

private:
    // The stand-in's clock, so that the link and FT_Read's waiting agree on the time.
    class TStandInClock : public TSimClock {
    public:
        double NowMs() const override { return SimNowMs(); }
    };

    int FIndex;
    TStandInClock FClock;
    std::unique_ptr<TSimUnit> FUnit;
    bool FOpen = false;
};

// The default devices of the stand-in: as many simulated regulators as TRELLION_SIM asks for
// (one unless "devices=N").
std::vector<std::shared_ptr<TSimDevice>> SimRegulatorDevices();
