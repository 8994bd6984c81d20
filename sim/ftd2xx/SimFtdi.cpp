// The D2XX entry points of the stand-in and its device registry.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>

#include "SimFtdiControl.h"
#include "SimRegulatorDevice.h"

namespace {

// Device information node in the vendor's layout (pointer-sized handle last, so 100 bytes on
// 32-bit and 104 on 64-bit).
struct TNode {
    // The host reads these nodes from its own array, so field order and sizes must stay as they
    // are. Flags is 1 when a live handle is open on the device.
    uint32_t Flags;
    uint32_t Type;
    uint32_t ID;
    uint32_t LocId;
    // CopyText keeps at most 15 characters here and 63 in Description, each followed by a zero.
    char SerialNumber[16];
    char Description[64];
    void* ftHandle;
};

struct TOpenHandle {
    std::shared_ptr<TSimDevice> Device;
    // The device's position at FT_Open time, recorded as the first argument of calls on this
    // handle; it is not updated when an earlier device is removed.
    int Index;
    uint32_t ReadTimeout = 0; // 0 waits without limit, as the vendor's default
    bool Gone = false;        // the device was removed while open
};

struct TFailure {
    TSimFtStatus Status;
    // A positive count goes down with each failing call, zero no longer fails, and a negative
    // count fails every time: with 2, the next two calls fail and the third goes through.
    int Times;
};

struct TRegistry {
    // Never held while a device's Lock() is taken. Entry points copy the shared_ptr out and
    // release this lock first, so a device sleeping in Write does not hold up enumeration or other
    // handles.
    std::mutex Lock; // guards every field below
    std::vector<std::shared_ptr<TSimDevice>> Devices;
    // The list as FT_CreateDeviceInfoList saw it: FT_GetDeviceInfoList fills the caller's array,
    // sized from that count, from this snapshot even if devices come or go in between.
    std::vector<std::shared_ptr<TSimDevice>> Listed;
    bool DefaultsTried = false;
    TSimDeviceFactory Factory = SimRegulatorDevices; // the simulated regulator unless replaced
    std::map<uintptr_t, TOpenHandle> Handles;
    // Only increases, also across SimFtdi_Reset, so a closed handle's value is not handed out
    // again.
    uintptr_t NextHandle = 1;
    std::map<std::string, TFailure> Failures;
    // Off until a test asks (a reset, or SimFtdi_RecordCalls), and bounded, so that a process
    // running on the stand-in for hours does not grow with every call.
    bool Recording = false;
    std::deque<TSimCall> Calls;
};

TRegistry& Registry() {
    // A function-local static, so it is built on first use from whichever entry point comes first,
    // and that initialisation is thread-safe.
    static TRegistry registry;
    return registry;
}

// Host waits in FT_Read; devices wake them through NotifyHost.
std::mutex GWaitLock; // guards GWakeCount
std::condition_variable GWake;
// Counts every NotifyHost; FT_Read compares it with the value it sampled to tell a wake-up from a
// timeout.
uint64_t GWakeCount = 0;

// Handles are pointer-sized values above 32 bits where pointers allow it, so that a host that
// truncates them notices.
uintptr_t HandleValue(uintptr_t ASerial) {
    if constexpr (sizeof(uintptr_t) > 4)
        return (static_cast<uintptr_t>(0x5EED) << 32) | ASerial;
    return 0x5EED0000u | ASerial;
}

void EnsureDefaults(TRegistry& R) {
    if (R.DefaultsTried)
        return;
    R.DefaultsTried = true;
    // The factory runs only when nothing has been added; SimFtdi_AddDevice and SimFtdi_Reset set
    // the flag themselves, so tests that install their own devices do not also get the simulated
    // regulators.
    if (R.Devices.empty() && R.Factory)
        R.Devices = R.Factory();
}

int IndexOf(TRegistry& R, void* AHandle) {
    auto it = R.Handles.find(reinterpret_cast<uintptr_t>(AHandle));
    // -1 stands for an unknown handle in the recorded arguments.
    return it == R.Handles.end() ? -1 : it->second.Index;
}

// Records the call and tells whether an injected failure applies (AStatus then holds it).
bool Enter(TRegistry& R, const char* AName, std::vector<int64_t> AArgs, TSimFtStatus& AStatus,
           const uint8_t* AData = nullptr, uint32_t ACount = 0) {
    // Recording comes before the failure lookup, so a call answered with an injected failure is
    // still recorded; when the record is full, the oldest entry is dropped.
    if (R.Recording) {
        TSimCall call{AName, std::move(AArgs), {}};
        if (AData)
            call.Data.assign(AData, AData + ACount);
        if (R.Calls.size() >= SimFtdiCallRecordLimit)
            R.Calls.pop_front();
        R.Calls.push_back(std::move(call));
    }
    auto it = R.Failures.find(AName);
    // Failures are keyed by entry point name, such as "FT_Write", and are checked before any
    // argument validation, so an injected status takes the place of ftInvalidParameter as well.
    if (it == R.Failures.end() || it->second.Times == 0)
        return false;
    if (it->second.Times > 0)
        --it->second.Times;
    AStatus = it->second.Status;
    return true;
}

// Looks up a live handle; the device pointer is null and AStatus set when it is not usable.
std::shared_ptr<TSimDevice> Lookup(TRegistry& R, void* AHandle, TSimFtStatus& AStatus, uint32_t* AReadTimeout = nullptr) {
    auto it = R.Handles.find(reinterpret_cast<uintptr_t>(AHandle));
    if (it == R.Handles.end()) {
        AStatus = ftInvalidHandle;
        return nullptr;
    }
    // A handle whose device was removed stays in the map and fails with ftIOError until FT_Close
    // erases it.
    if (it->second.Gone) {
        AStatus = ftIOError;
        return nullptr;
    }
    if (AReadTimeout)
        *AReadTimeout = it->second.ReadTimeout;
    return it->second.Device;
}

// Common frame of the entry points that act on one open device.
template <class TAct>
TSimFtStatus OnDevice(const char* AName, void* AHandle, std::vector<int64_t> AArgs, TAct AAct) {
    TRegistry& R = Registry();
    std::shared_ptr<TSimDevice> device;
    TSimFtStatus status = ftOK;
    {
        std::lock_guard<std::mutex> lock(R.Lock);
        AArgs.insert(AArgs.begin(), IndexOf(R, AHandle));
        if (Enter(R, AName, std::move(AArgs), status))
            return status;
        device = Lookup(R, AHandle, status);
    }
    // The registry lock is released before the device's lock is taken; the shared_ptr keeps the
    // device alive even if it is removed in between.
    if (!device)
        return status;
    std::lock_guard<std::recursive_mutex> lock(device->Lock());
    return AAct(*device);
}

void CopyText(char* ADest, size_t ASize, const std::string& AText) {
    std::memset(ADest, 0, ASize);
    // A longer text is cut: a 20-character serial number keeps its first 15 characters, and memset
    // has already supplied the terminating zero.
    std::memcpy(ADest, AText.data(), std::min(AText.size(), ASize - 1));
}

} // namespace

double SimNowMs() {
    using namespace std::chrono;
    // steady_clock's epoch is unspecified, so only differences between these values mean anything.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void TSimDevice::NotifyHost() {
    {
        std::lock_guard<std::mutex> lock(GWaitLock);
        // The count changes under GWaitLock before the notify, so a host that sampled the count
        // earlier sees the change even if it has not started waiting yet.
        ++GWakeCount;
    }
    GWake.notify_all();
}

void SimFtdi_Reset() {
    TRegistry& R = Registry();
    std::lock_guard<std::mutex> lock(R.Lock);
    R.Devices.clear();
    // Recording is switched on and the default factory suppressed, so a test starts with no
    // devices and an empty call record; handle numbering continues.
    R.DefaultsTried = true; // a reset registry holds only what is added to it
    R.Handles.clear();
    R.Failures.clear();
    R.Calls.clear();
    R.Recording = true;
}

void SimFtdi_RecordCalls(bool AOn) {
    TRegistry& R = Registry();
    std::lock_guard<std::mutex> lock(R.Lock);
    R.Recording = AOn;
    // Switching recording off also drops what was recorded.
    if (!AOn)
        R.Calls.clear();
}

void SimFtdi_AddDevice(std::shared_ptr<TSimDevice> ADevice) {
    TRegistry& R = Registry();
    std::lock_guard<std::mutex> lock(R.Lock);
    // Adding a device, even a null one, suppresses the default devices.
    R.DefaultsTried = true;
    if (ADevice)
        R.Devices.push_back(std::move(ADevice));
}

std::shared_ptr<TSimScriptedDevice> SimFtdi_AddScripted(const std::string& ADescription, const std::string& ASerialNumber) {
    auto device = std::make_shared<TSimScriptedDevice>(ADescription, ASerialNumber);
    SimFtdi_AddDevice(device);
    return device;
}

void SimFtdi_RemoveDevice(int AIndex) {
    TRegistry& R = Registry();
    std::lock_guard<std::mutex> lock(R.Lock);
    if (AIndex < 0 || AIndex >= static_cast<int>(R.Devices.size()))
        return;
    // Handles on the removed device are marked gone; devices after it move down one index, so
    // FT_Open numbers change while handles on the others keep working.
    for (auto& [value, open] : R.Handles)
        if (open.Device == R.Devices[static_cast<size_t>(AIndex)])
            open.Gone = true;
    R.Devices.erase(R.Devices.begin() + AIndex);
}

void SimFtdi_SetDefaultFactory(TSimDeviceFactory AFactory) {
    TRegistry& R = Registry();
    std::lock_guard<std::mutex> lock(R.Lock);
    R.Factory = std::move(AFactory);
    // The next enumeration or FT_Open then calls the new factory, provided the device list is
    // still empty.
    R.DefaultsTried = false;
}

void SimFtdi_FailCall(const std::string& AName, TSimFtStatus AStatus, int ATimes) {
    TRegistry& R = Registry();
    std::lock_guard<std::mutex> lock(R.Lock);
    R.Failures[AName] = TFailure{AStatus, ATimes};
}

std::vector<TSimCall> SimFtdi_Calls() {
    TRegistry& R = Registry();
    std::lock_guard<std::mutex> lock(R.Lock);
    return std::vector<TSimCall>(R.Calls.begin(), R.Calls.end());
}

void SimFtdi_ClearCalls() {
    TRegistry& R = Registry();
    std::lock_guard<std::mutex> lock(R.Lock);
    R.Calls.clear();
}

#define FT_EXPORT extern "C" SIMFTDI_API

FT_EXPORT TSimFtStatus FT_CreateDeviceInfoList(uint32_t* lpdwNumDevs) {
    TRegistry& R = Registry();
    std::lock_guard<std::mutex> lock(R.Lock);
    TSimFtStatus status = ftOK;
    if (Enter(R, "FT_CreateDeviceInfoList", {}, status))
        return status;
    if (!lpdwNumDevs)
        return ftInvalidParameter;
    EnsureDefaults(R);
    // Later additions or removals do not change what FT_GetDeviceInfoList reports until this is
    // called again.
    R.Listed = R.Devices;
    *lpdwNumDevs = static_cast<uint32_t>(R.Listed.size());
    return ftOK;
}

FT_EXPORT TSimFtStatus FT_GetDeviceInfoList(TNode* pDest, uint32_t* lpdwNumDevs) {
    TRegistry& R = Registry();
    std::lock_guard<std::mutex> lock(R.Lock);
    TSimFtStatus status = ftOK;
    // The caller's count is only recorded (-1 when null); as many nodes are written as the
    // snapshot holds, and the count is then overwritten, so the array must be sized from
    // FT_CreateDeviceInfoList.
    if (Enter(R, "FT_GetDeviceInfoList", {lpdwNumDevs ? static_cast<int64_t>(*lpdwNumDevs) : -1}, status))
        return status;
    if (!pDest || !lpdwNumDevs)
        return ftInvalidParameter;
    // The nodes come only from the last FT_CreateDeviceInfoList snapshot; EnsureDefaults does not
    // fill it.
    EnsureDefaults(R);
    const size_t count = R.Listed.size();
    for (size_t i = 0; i < count; ++i) {
        TNode& node = pDest[i];
        std::memset(&node, 0, sizeof node);
        const auto& device = R.Listed[i];
        node.Type = 5; // FT232R
        node.ID = 0x04036001;
        // Location IDs follow the position in the snapshot: 0x1000 for the first device, 0x1001
        // for the second.
        node.LocId = static_cast<uint32_t>(0x1000 + i);
        CopyText(node.SerialNumber, sizeof node.SerialNumber, device->SerialNumber());
        CopyText(node.Description, sizeof node.Description, device->Description());
        // With several live handles on one device, the one with the highest value wins, because
        // the map is ordered by value.
        for (const auto& [value, open] : R.Handles)
            if (open.Device == device && !open.Gone) {
                node.Flags = 1; // opened
                node.ftHandle = reinterpret_cast<void*>(value);
            }
    }
    *lpdwNumDevs = static_cast<uint32_t>(count);
    return ftOK;
}

FT_EXPORT TSimFtStatus FT_Open(int deviceNumber, void** pHandle) {
    TRegistry& R = Registry();
    std::shared_ptr<TSimDevice> device;
    {
        std::lock_guard<std::mutex> lock(R.Lock);
        TSimFtStatus status = ftOK;
        if (Enter(R, "FT_Open", {deviceNumber}, status))
            return status;
        if (!pHandle)
            return ftInvalidParameter;
        EnsureDefaults(R);
        // The number indexes the current device list, not the snapshot.
        if (deviceNumber < 0 || deviceNumber >= static_cast<int>(R.Devices.size()))
            return ftDeviceNotFound;
        device = R.Devices[static_cast<size_t>(deviceNumber)];
    }
    TSimFtStatus status;
    {
        std::lock_guard<std::recursive_mutex> lock(device->Lock());
        // Runs without the registry lock; a refusal returns before any handle is made.
        status = device->Open();
    }
    if (status != ftOK)
        return status;
    std::lock_guard<std::mutex> lock(R.Lock);
    const uintptr_t value = HandleValue(R.NextHandle++);
    R.Handles[value] = TOpenHandle{device, deviceNumber};
    *pHandle = reinterpret_cast<void*>(value);
    return ftOK;
}

FT_EXPORT TSimFtStatus FT_Close(void* ftHandle) {
    TRegistry& R = Registry();
    std::shared_ptr<TSimDevice> device;
    {
        std::lock_guard<std::mutex> lock(R.Lock);
        TSimFtStatus status = ftOK;
        if (Enter(R, "FT_Close", {IndexOf(R, ftHandle)}, status))
            return status;
        // Looked up directly rather than through Lookup, so a handle whose device is gone can
        // still be closed.
        auto it = R.Handles.find(reinterpret_cast<uintptr_t>(ftHandle));
        if (it == R.Handles.end())
            return ftInvalidHandle;
        device = it->second.Device;
        R.Handles.erase(it);
    }
    std::lock_guard<std::recursive_mutex> lock(device->Lock());
    device->Close();
    return ftOK;
}

FT_EXPORT TSimFtStatus FT_SetBaudRate(void* ftHandle, uint32_t BaudRate) {
    return OnDevice("FT_SetBaudRate", ftHandle, {BaudRate}, [&](TSimDevice& d) { return d.SetBaudRate(BaudRate); });
}

FT_EXPORT TSimFtStatus FT_SetDataCharacteristics(void* ftHandle, uint8_t WordLength, uint8_t StopBits, uint8_t Parity) {
    return OnDevice("FT_SetDataCharacteristics", ftHandle, {WordLength, StopBits, Parity},
                    [&](TSimDevice& d) { return d.SetDataCharacteristics(WordLength, StopBits, Parity); });
}

FT_EXPORT TSimFtStatus FT_SetFlowControl(void* ftHandle, uint16_t FlowControl, uint8_t XonChar, uint8_t XoffChar) {
    return OnDevice("FT_SetFlowControl", ftHandle, {FlowControl, XonChar, XoffChar},
                    [&](TSimDevice& d) { return d.SetFlowControl(FlowControl, XonChar, XoffChar); });
}

FT_EXPORT TSimFtStatus FT_SetTimeouts(void* ftHandle, uint32_t ReadTimeout, uint32_t WriteTimeout) {
    const TSimFtStatus status = OnDevice("FT_SetTimeouts", ftHandle, {ReadTimeout, WriteTimeout},
                                         [&](TSimDevice& d) { return d.SetTimeouts(ReadTimeout, WriteTimeout); });
    // FT_Read applies the read timeout itself, so it is kept per handle. The handle is looked up
    // again because the registry lock was released; if it was closed in between, nothing is
    // stored.
    if (status == ftOK) {
        TRegistry& R = Registry();
        std::lock_guard<std::mutex> lock(R.Lock);
        auto it = R.Handles.find(reinterpret_cast<uintptr_t>(ftHandle));
        if (it != R.Handles.end())
            it->second.ReadTimeout = ReadTimeout;
    }
    return status;
}

FT_EXPORT TSimFtStatus FT_SetLatencyTimer(void* ftHandle, uint8_t ucLatency) {
    return OnDevice("FT_SetLatencyTimer", ftHandle, {ucLatency}, [&](TSimDevice& d) { return d.SetLatencyTimer(ucLatency); });
}

FT_EXPORT TSimFtStatus FT_Purge(void* ftHandle, uint32_t Mask) {
    return OnDevice("FT_Purge", ftHandle, {Mask}, [&](TSimDevice& d) { return d.Purge(Mask); });
}

FT_EXPORT TSimFtStatus FT_GetQueueStatus(void* ftHandle, uint32_t* dwRxBytes) {
    return OnDevice("FT_GetQueueStatus", ftHandle, {}, [&](TSimDevice& d) {
        // Checked inside the action, so an unknown handle is reported before a null pointer.
        if (!dwRxBytes)
            return static_cast<TSimFtStatus>(ftInvalidParameter);
        *dwRxBytes = d.Available(SimNowMs());
        return static_cast<TSimFtStatus>(ftOK);
    });
}

FT_EXPORT TSimFtStatus FT_Write(void* ftHandle, const void* lpBuffer, uint32_t dwBytesToWrite, uint32_t* lpBytesWritten) {
    TRegistry& R = Registry();
    std::shared_ptr<TSimDevice> device;
    TSimFtStatus status = ftOK;
    // Zeroed before any check, so every early return reports zero bytes.
    if (lpBytesWritten)
        *lpBytesWritten = 0;
    {
        std::lock_guard<std::mutex> lock(R.Lock);
        const auto* data = static_cast<const uint8_t*>(lpBuffer);
        if (Enter(R, "FT_Write", {IndexOf(R, ftHandle), dwBytesToWrite}, status, data, data ? dwBytesToWrite : 0))
            return status;
        device = Lookup(R, ftHandle, status);
    }
    if (!device)
        return status;
    // Checked after the handle lookup, so handle errors take precedence.
    if (!lpBuffer || !lpBytesWritten)
        return ftInvalidParameter;
    uint32_t written = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(device->Lock());
        // A device may sleep here, as the regulator does until its buffer has room, while holding
        // only its own lock.
        status = device->Write(static_cast<const uint8_t*>(lpBuffer), dwBytesToWrite, written, SimNowMs());
    }
    *lpBytesWritten = written;
    return status;
}

// Returns when the bytes asked for are there or the read timeout has passed, with what it has.
FT_EXPORT TSimFtStatus FT_Read(void* ftHandle, void* lpBuffer, uint32_t dwBytesToRead, uint32_t* lpBytesReturned) {
    TRegistry& R = Registry();
    std::shared_ptr<TSimDevice> device;
    TSimFtStatus status = ftOK;
    uint32_t timeout = 0;
    if (lpBytesReturned)
        *lpBytesReturned = 0;
    {
        std::lock_guard<std::mutex> lock(R.Lock);
        if (Enter(R, "FT_Read", {IndexOf(R, ftHandle), dwBytesToRead}, status))
            return status;
        device = Lookup(R, ftHandle, status, &timeout);
    }
    if (!device)
        return status;
    if (!lpBuffer || !lpBytesReturned)
        return ftInvalidParameter;
    auto* buffer = static_cast<uint8_t*>(lpBuffer);
    // Timeout 0 sets no deadline, so the call returns only with every byte. A 50 ms timeout that
    // starts at 1000 ms gives a deadline of 1050.
    const double deadline = timeout == 0 ? TSimDevice::NoneScheduled : SimNowMs() + timeout;
    uint32_t have = 0;
    for (;;) {
        uint64_t wakeCount;
        {
            std::lock_guard<std::mutex> lock(GWaitLock);
            // Sampled before the device is read, so a NotifyHost between the read and the wait
            // changes the count, and the wait returns at once instead of missing that wake-up.
            wakeCount = GWakeCount;
        }
        double next;
        {
            std::lock_guard<std::recursive_mutex> lock(device->Lock());
            const double now = SimNowMs();
            // Each pass appends after the bytes already held and asks only for the rest.
            have += device->Read(buffer + have, dwBytesToRead - have, now);
            next = device->NextAvailableAt(now);
        }
        const double now = SimNowMs();
        // A request for zero bytes returns after a single pass.
        if (have >= dwBytesToRead || now >= deadline)
            break;
        // Example: next bytes due in 3 ms with the deadline 40 ms away means a wait of about 3 ms
        // before reading again.
        const double until = std::min(next, deadline);
        std::unique_lock<std::mutex> lock(GWaitLock);
        auto woken = [&] { return GWakeCount != wakeCount; };
        // With neither a due time nor a deadline, only NotifyHost ends the wait; a due time
        // already past gives a wait of zero through std::max.
        if (until == TSimDevice::NoneScheduled)
            GWake.wait(lock, woken);
        else
            GWake.wait_for(lock, std::chrono::duration<double, std::milli>(std::max(0.0, until - now)), woken);
    }
    *lpBytesReturned = have;
    // A timeout is not an error: ftOK comes back with whatever arrived, possibly nothing.
    return ftOK;
}
