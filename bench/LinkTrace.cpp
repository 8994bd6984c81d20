#include "LinkTrace.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>

#include "Clock.h"
#include "ComDriver.h"
#include "ComProtocol.h"
#include "Base.h"
#include "ComThread.h"
#include "ImageText.h"
#include "ProgramSession.h"
#include "QuietView.h"
#include "ProtoLumen.h"
#include "SimFtdiControl.h"
#include "SimRegulatorDevice.h"
#include "Synchronize.h"

namespace {

// Frame sizes of the program's settings: code, two length bytes, three address bytes, two
// check bytes; a read reply is its code, the data and two check bytes, any other reply one code.
constexpr int RequestHeader = 1 + 2 + 3 + 2;
constexpr int MaxMessage = 64;
constexpr int BitsPerChar = 10;
constexpr int DefaultChipLatencyMs = 16;

int32_t BaudIndex(uint32_t ABaud) { return ABaud == 115200 ? 10 : ABaud == 19200 ? 7 : 5; }

double WireMs(int ABytes, uint32_t ABaud) { return double(ABytes) * BitsPerChar * 1000.0 / double(ABaud); }

// Wire time of reading ASize bytes, message by message.
double ReadWireMs(int32_t ASize, uint32_t ABaud) {
    double ms = 0;
    for (int32_t at = 0; at < ASize; at += MaxMessage) {
        const int n = std::min(MaxMessage, ASize - at);
        ms += WireMs(RequestHeader + 1 + n + 2, ABaud);
    }
    return ms;
}

double DownloadWireMs(size_t ASize, uint32_t ABaud) {
    double ms = 0;
    for (size_t at = 0; at < ASize; at += MaxMessage) {
        const int n = int(std::min<size_t>(MaxMessage, ASize - at));
        ms += WireMs(RequestHeader + n + 1, ABaud);
    }
    return ms;
}

struct TCall {
    double Start;
    double End;
    uint32_t Address;
    size_t Size;
    bool Ok;
};

// The built-in protocol, timing every read and download the thread makes through it.
class TTimedProtocol : public TComProtocol {
public:
    bool Read(uint32_t AHandle, uint32_t AAddress, TDynBytes& AData) override {
        const double start = MonotonicMs();
        const bool ok = TComProtocol::Read(AHandle, AAddress, AData);
        Record(FReads, {start, MonotonicMs(), AAddress, AData.size(), ok});
        return ok;
    }
    bool Download(uint32_t AHandle, uint32_t AAddress, const TDynBytes& AData) override {
        const double start = MonotonicMs();
        const bool ok = TComProtocol::Download(AHandle, AAddress, AData);
        Record(FDownloads, {start, MonotonicMs(), AAddress, AData.size(), ok});
        return ok;
    }
    std::vector<TCall> Reads() {
        std::lock_guard<std::mutex> lock(FLock);
        return FReads;
    }
    std::vector<TCall> Downloads() {
        std::lock_guard<std::mutex> lock(FLock);
        return FDownloads;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(FLock);
        FReads.clear();
        FDownloads.clear();
    }

private:
    void Record(std::vector<TCall>& AList, const TCall& ACall) {
        std::lock_guard<std::mutex> lock(FLock);
        AList.push_back(ACall);
    }
    std::mutex FLock; // guards both call lists: the thread appends, the benchmark reads
    std::vector<TCall> FReads;
    std::vector<TCall> FDownloads;
};

// One simulated regulator, Ferrolink and a communication thread on the timed protocol.
class TRig {
public:
    TRig(uint32_t ABaud, const std::vector<TBlockSpec>& ABlocks) {
        SimFtdi_Reset();
        FDevice = std::make_shared<TSimRegulatorDevice>(TSimOptions{}, 0);
        SimFtdi_AddDevice(FDevice);
        FDriver = CreatePlugin<TComDriver>(FERROLINK_PATH);
        FThread = std::make_unique<TComThread>("link bench");
        FThread->SetOptions(TComOptions());
        FThread->SetOnCommand([this](TComThread*, TComCommandCode ACommand, int32_t ARetCode) {
            FDone.push_back({ACommand, ARetCode});
        });
        FThread->SetProtocol(&FProtocol);
        FThread->SetDriver(FDriver.get());
        FThread->SetExpectedFirmwareCode(TProgramSession::ExpectedFirmwareCode);
        FThread->SetMaxCollectionSize(TProgramSession::MaxCollectionSize);
        FThread->SetDriverPropString("<usb_ftdi_driver_configuration><baud_rate>" +
                                     std::to_string(BaudIndex(ABaud)) +
                                     "</baud_rate></usb_ftdi_driver_configuration>");
        if (!ABlocks.empty()) {
            const int collection = FThread->ReadCollectionAdd(cmRead);
            for (const TBlockSpec& block : ABlocks)
                FThread->ReadCollectionDataAdd(collection, MakeAddress(block.Address, AddressWholeBytes), block.Size,
                                               TDynBytes(size_t(block.Size), 0));
        }
    }
    ~TRig() {
        FThread->SafeTerminate(3000);
        FThread.reset();
        FDriver.reset();
        SimFtdi_Reset();
    }
    bool Loaded() const { return FDriver && FDriver->Loaded(); }
    // Queues the command and runs synchronised calls until it completes; its return code, -1
    // when it did not complete in time.
    int Run(TComCommandCode ACommand, const TComVarData& AVarData, double ALimitMs) {
        const size_t before = FDone.size();
        if (!FThread->SetCommand(ACommand, AVarData))
            return -1;
        const double start = MonotonicMs();
        while (MonotonicMs() - start < ALimitMs) {
            CheckSynchronize();
            for (size_t i = before; i < FDone.size(); ++i)
                if (FDone[i].first == ACommand)
                    return FDone[i].second;
            SleepMs(1);
        }
        return -1;
    }
    void Pump(double AMs) {
        const double start = MonotonicMs();
        while (MonotonicMs() - start < AMs) {
            CheckSynchronize();
            SleepMs(1);
        }
    }
    // What a driver that leaves the chip alone would see.
    void UseChipDefaultLatency() {
        std::lock_guard<std::recursive_mutex> lock(FDevice->Lock());
        FDevice->Unit().Link().SetLatencyTimer(DefaultChipLatencyMs);
    }
    TTimedProtocol& Protocol() { return FProtocol; }
    int LatencyMs() {
        std::lock_guard<std::recursive_mutex> lock(FDevice->Lock());
        return FDevice->Unit().Link().LatencyTimer();
    }

private:
    std::shared_ptr<TSimRegulatorDevice> FDevice;
    std::unique_ptr<TComDriver> FDriver;
    TTimedProtocol FProtocol;
    std::unique_ptr<TComThread> FThread;
    std::vector<std::pair<TComCommandCode, int32_t>> FDone;
};

struct TRefresh {
    double CycleMs = 0;
    int LatencyMs = 0;
    std::vector<double> ExchangeMs;
    bool Ok = false;
};

// Full refreshes of the collection: the time between successive reads of its first block.
TRefresh RunRefresh(uint32_t ABaud, const std::vector<TBlockSpec>& ABlocks, bool AChipDefault) {
    TRefresh result;
    TRig rig(ABaud, ABlocks);
    if (!rig.Loaded() || rig.Run(ccConnect, 1, 10000) != 0)
        return result;
    if (AChipDefault)
        rig.UseChipDefaultLatency();
    result.LatencyMs = rig.LatencyMs();
    rig.Pump(300);
    rig.Protocol().Clear();
    constexpr int Cycles = 6;
    const double start = MonotonicMs();
    std::vector<double> starts;
    while (MonotonicMs() - start < 60000) {
        rig.Pump(50);
        starts.clear();
        for (const TCall& call : rig.Protocol().Reads())
            if (call.Address == ABlocks.front().Address)
                starts.push_back(call.Start);
        if (starts.size() > Cycles)
            break;
    }
    std::vector<double> cycles;
    for (size_t i = 1; i < starts.size(); ++i)
        cycles.push_back(starts[i] - starts[i - 1]);
    for (const TCall& call : rig.Protocol().Reads())
        if (call.Ok)
            result.ExchangeMs.push_back(call.End - call.Start);
    result.CycleMs = Median(cycles);
    result.Ok = !cycles.empty();
    return result;
}

// The Lumen object, stamping the moments of one exchange.
class TTracedLumen : public TComProtoLumen {
public:
    TTracedLumen() : TComProtoLumen(true) {}
    bool MsgSend() override {
        Stamp.Begin = MonotonicMs();
        const bool ok = TComProtoLumen::MsgSend();
        Stamp.Written = MonotonicMs();
        FReceives = 0;
        return ok;
    }
    bool MsgReceive(const uint8_t*& AReply, int32_t ACount, bool ACheckCRC) override {
        const bool ok = TComProtoLumen::MsgReceive(AReply, ACount, ACheckCRC);
        (FReceives++ == 0 ? Stamp.First : Stamp.Complete) = MonotonicMs();
        return ok;
    }
    struct {
        double Begin, Written, First, Complete;
    } Stamp{};

private:
    int FReceives = 0;
};

} // namespace

std::vector<TBlockSpec> ProgramReadBlocks() {
    TQuietView view;
    TProgramSession session(view, "");
    std::vector<TBlockSpec> blocks;
    for (const TComCollectionItem& item : session.Thread().ReadCollectionItems(0))
        blocks.push_back({item.Address, item.DataSize});
    return blocks;
}

void MeasureRefresh(TBenchReport& AReport, const std::vector<TBlockSpec>& ABlocks, uint32_t ABaud,
                    const char* AId, double ATarget) {
    double wire = 0;
    for (const TBlockSpec& block : ABlocks)
        wire += ReadWireMs(block.Size, ABaud);
    const std::string baud = std::to_string(ABaud) + " Bd";
    for (bool chipDefault : {true, false}) {
        const TRefresh refresh = RunRefresh(ABaud, ABlocks, chipDefault);
        const double ratio = refresh.Ok ? refresh.CycleMs / wire : 0;
        const std::string latency =
            (chipDefault ? "chip default " : "Ferrolink's ") + std::to_string(refresh.LatencyMs) + " ms";
        TBenchRow row{chipDefault ? "" : AId,
                      "full refresh, " + std::to_string(ABlocks.size()) + " blocks, " + baud + ", latency " + latency,
                      refresh.Ok ? Fixed(refresh.CycleMs, 1) + " ms / wire " + Fixed(wire, 1) + " ms = " + Fixed(ratio, 2)
                                 : "failed",
                      ratio, chipDefault ? "" : "<= " + Fixed(ATarget, 1),
                      chipDefault || (refresh.Ok && ratio <= ATarget)};
        AReport.Add(row);
        if (refresh.Ok)
            AReport.Add({"", "one exchange, " + baud + ", latency " + latency + ": median / p95",
                         Fixed(Median(refresh.ExchangeMs), 2) + " / " + Fixed(Percentile(refresh.ExchangeMs, 0.95), 2) +
                             " ms",
                         Median(refresh.ExchangeMs), "", true});
    }
}

void MeasureFirmware(TBenchReport& AReport) {
    constexpr size_t ImageBytes = 64 * 1024;
    constexpr uint32_t Baud = 19200;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("trellion-bench-" + std::to_string(::getpid()) + ".hex")).string();
    std::ofstream(path, std::ios::binary) << MakeHexImage(ImageBytes);
    double transfer = 0;
    size_t bytes = 0;
    bool ok = false;
    {
        TRig rig(Baud, {});
        if (rig.Loaded() && rig.Run(ccConnect, 1, 10000) == 0 && rig.Run(ccDownload, path, 180000) == 0) {
            const std::vector<TCall> calls = rig.Protocol().Downloads();
            for (const TCall& call : calls)
                bytes += call.Size;
            // From the first block's request to the last block's reply: everything between,
            // progress reports included, but not the boot-mode and reset waits around it.
            ok = !calls.empty() && bytes == ImageBytes;
            if (ok)
                transfer = calls.back().End - calls.front().Start;
        }
    }
    std::filesystem::remove(path);
    const double wire = DownloadWireMs(ImageBytes, Baud);
    const double ratio = ok ? transfer / wire : 0;
    AReport.Add({"P3", "64 KiB firmware image, 19200 Bd, transfer only",
                 ok ? Fixed(transfer / 1000, 2) + " s / wire " + Fixed(wire / 1000, 2) + " s = " + Fixed(ratio, 3)
                    : "failed",
                 ratio, "<= 1.15", ok && ratio <= 1.15});
}

void TraceExchanges(TBenchReport& AReport, const std::vector<TBlockSpec>& ABlocks, uint32_t ABaud) {
    for (bool chipDefault : {true, false}) {
        SimFtdi_Reset();
        auto device = std::make_shared<TSimRegulatorDevice>(TSimOptions{}, 0);
        SimFtdi_AddDevice(device);
        auto driver = CreatePlugin<TComDriver>(FERROLINK_PATH);
        double sums[3] = {0, 0, 0}, ideal[3] = {0, 0, 0};
        int count = 0, latency = 0;
        {
            TTracedLumen proto;
            proto.SetDriver(driver.get());
            proto.SetDriverPropString("<usb_ftdi_driver_configuration><baud_rate>" + std::to_string(BaudIndex(ABaud)) +
                                      "</baud_rate></usb_ftdi_driver_configuration>");
            if (!driver->Loaded() || !proto.Connect())
                continue;
            if (chipDefault) {
                std::lock_guard<std::recursive_mutex> lock(device->Lock());
                device->Unit().Link().SetLatencyTimer(DefaultChipLatencyMs);
            }
            {
                std::lock_guard<std::recursive_mutex> lock(device->Lock());
                latency = device->Unit().Link().LatencyTimer();
            }
            for (int round = 0; round < 3; ++round)
                for (const TBlockSpec& block : ABlocks) {
                    if (block.Size > MaxMessage)
                        continue; // one exchange per read keeps the stamps apart
                    TDynBytes data(size_t(block.Size));
                    if (!proto.Read(block.Address, data))
                        continue;
                    sums[0] += proto.Stamp.Written - proto.Stamp.Begin;
                    sums[1] += proto.Stamp.First - proto.Stamp.Written;
                    sums[2] += proto.Stamp.Complete - proto.Stamp.First;
                    // The device starts after the whole request and its processing time; the
                    // reply code is its first byte.
                    ideal[0] += 0;
                    ideal[1] += WireMs(RequestHeader, ABaud) + TSimOptions{}.Server.ProcessingMs + WireMs(1, ABaud);
                    ideal[2] += WireMs(block.Size + 2, ABaud);
                    ++count;
                }
            proto.Disconnect();
        }
        driver.reset();
        SimFtdi_Reset();
        if (count == 0)
            continue;
        const char* names[3] = {"request written (call returns)", "first reply byte seen", "reply complete"};
        for (int k = 0; k < 3; ++k)
            AReport.Add({"", std::string("trace ") + std::to_string(ABaud) + " Bd, latency " +
                                  std::to_string(latency) + " ms: " + names[k] + ", mean after previous step",
                         Fixed(sums[k] / count, 2) + " ms (link model " + Fixed(ideal[k] / count, 2) + " ms)",
                         sums[k] / count, "", true});
    }
}
