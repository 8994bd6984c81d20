#include "SimRegulatorDevice.h"

#include <chrono>
#include <cmath>
#include <thread>

// FClock is declared before FUnit, so it is already constructed when the unit takes it.
TSimRegulatorDevice::TSimRegulatorDevice(const TSimOptions& AOptions, int AIndex)
    : FIndex(AIndex), FUnit(std::make_unique<TSimUnit>(AOptions, FClock, AIndex))
{
}

std::string TSimRegulatorDevice::Description() const
{
    return "Gravon regulator (simulated)";
}

std::string TSimRegulatorDevice::SerialNumber() const
{
    return "SIMREG" + std::to_string(FIndex + 1);
}

TSimFtStatus TSimRegulatorDevice::Open()
{
    // Refused while a session is open or the link is absent. Close only clears the flag, so each
    // Open resets the latency timer and both buffers, while the baud rate and framing carry over.
    if (FOpen)
        return ftDeviceNotOpened; // one session at a time, like the real converter
    if (!FUnit->Link().Present())
        return ftDeviceNotOpened;
    FOpen = true;
    // a fresh session starts with the converter's defaults and empty buffers
    FUnit->Link().SetLatencyTimer(TSimLink::DefaultLatencyMs);
    FUnit->Link().Purge(true, true);
    return ftOK;
}

void TSimRegulatorDevice::Close()
{
    FOpen = false;
}

TSimFtStatus TSimRegulatorDevice::SetBaudRate(uint32_t ABaudRate)
{
    if (ABaudRate < 183 || ABaudRate > 3000000)
        return ftInvalidBaudRate;
    FUnit->Link().SetBaudRate(ABaudRate);
    return ftOK;
}

TSimFtStatus TSimRegulatorDevice::SetDataCharacteristics(uint8_t AWordLength, uint8_t AStopBits, uint8_t AParity)
{
    if ((AWordLength != 7 && AWordLength != 8) || (AStopBits != 0 && AStopBits != 2) || AParity > 4)
        return ftInvalidParameter;
    FUnit->Link().SetDataCharacteristics(AWordLength, AStopBits, AParity);
    return ftOK;
}

TSimFtStatus TSimRegulatorDevice::SetFlowControl(uint16_t, uint8_t, uint8_t)
{
    return ftOK;
}

TSimFtStatus TSimRegulatorDevice::SetTimeouts(uint32_t, uint32_t)
{
    return ftOK;
}

TSimFtStatus TSimRegulatorDevice::SetLatencyTimer(uint8_t AMilliseconds)
{
    if (AMilliseconds < 1)
        return ftInvalidParameter;
    FUnit->Link().SetLatencyTimer(AMilliseconds);
    return ftOK;
}

TSimFtStatus TSimRegulatorDevice::Write(const uint8_t* AData, uint32_t ACount, uint32_t& AWritten, double)
{
    // Zeroed first so a write the link refuses (device vanished) reports nothing taken.
    AWritten = 0;
    if (!FUnit->Link().Write(AData, ACount))
        return ftIOError;
    // like the real call, return only when the rest fits into the converter's buffer, so that
    // the host's reply timeout does not start while a long request is still being sent
    double done = FUnit->Link().WriteDoneMs();
    // Example: a link that finishes sending 12.5 ms from now blocks the call for 12.5 ms; a finish
    // time already past means no wait.
    double now = SimNowMs();
    if (done > now)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(done - now));
    AWritten = ACount;
    return ftOK;
}

uint32_t TSimRegulatorDevice::Available(double)
{
    return uint32_t(FUnit->Link().Available());
}

uint32_t TSimRegulatorDevice::Read(uint8_t* ABuffer, uint32_t ACount, double)
{
    return uint32_t(FUnit->Link().Read(ABuffer, ACount));
}

double TSimRegulatorDevice::NextAvailableAt(double)
{
    auto next = FUnit->Link().NextEventMs();
    return next ? *next : NoneScheduled;
}

TSimFtStatus TSimRegulatorDevice::Purge(uint32_t AMask)
{
    FUnit->Link().Purge(AMask & ftPurgeRx, AMask & ftPurgeTx);
    // each buffer is reset by a control transfer of its own, one USB frame each
    const int transfers = ((AMask & ftPurgeRx) ? 1 : 0) + ((AMask & ftPurgeTx) ? 1 : 0);
    // Untimed links skip the wait. Otherwise the call ends on a whole millisecond, one per
    // transfer: at 10.3 ms, purging both buffers waits until 12 ms, purging one until 11 ms.
    if (transfers > 0 && FUnit->Link().Timed()) {
        const double now = SimNowMs();
        const double done = std::floor(now) + transfers;
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(done - now));
    }
    return ftOK;
}

std::vector<std::shared_ptr<TSimDevice>> SimRegulatorDevices()
{
    // Options are read anew on each call; a count of zero gives an empty list.
    TSimOptions options = SimOptionsFromEnvironment();
    std::vector<std::shared_ptr<TSimDevice>> devices;
    for (int i = 0; i < options.Devices; ++i)
        devices.push_back(std::make_shared<TSimRegulatorDevice>(options, i));
    return devices;
}
