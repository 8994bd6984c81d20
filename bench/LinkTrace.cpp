/*
 * Measures the link through the real communication stack against a simulated regulator and adds
 * each result as a row to a TBenchReport. TTimedProtocol wraps the built-in protocol, stamping
 * each read and download with times and the simulated line's byte counts. TSessionRig builds a
 * program session on a fresh simulated device and pumps its loop the way the window does.
 * TTracedLumen stamps the phases of single exchanges. Each figure divides elapsed time by the wire
 * time of the bytes counted over the same span, and each measurement clears the simulated devices
 * before and after its own.
 */
#include "LinkTrace.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <unistd.h>

#include "Clock.h"
#include "ComDriver.h"
#include "ComProtocol.h"
#include "ComThread.h"
#include "ComThreads.h"
#include "ConfigFields.h"
#include "DataItem.h"
#include "DataItemList.h"
#include "ImageText.h"
#include "ProgramSession.h"
#include "ProtoLumen.h"
#include "QuietView.h"
#include "SimFtdiControl.h"
#include "SimRegulatorDevice.h"
#include "Synchronize.h"
#include "WriteSequence.h"

namespace {

constexpr int DefaultChipLatencyMs = 16;
// The window's tick: the program hands polled blocks to its items this often.
constexpr double TickMs = 50;

// Maps the baud rate to the index carried in the driver property string; any rate other than
// 115200 and 19200 gets 5.
int32_t BaudIndex(uint32_t ABaud) { return ABaud == 115200 ? 10 : ABaud == 19200 ? 7 : 5; }

std::string BaudProps(uint32_t ABaud) {
    return "<usb_ftdi_driver_configuration><baud_rate>" + std::to_string(BaudIndex(ABaud)) +
           "</baud_rate></usb_ftdi_driver_configuration>";
}

// What the simulated line carried, and the time it costs at the line's settings.
struct TWire {
    TSimWireCount Count;
    double CharMs = 0;

    // Both directions cost one character time per byte. For example, 60 host bytes plus 200 device
    // bytes at 0.52 ms per character make 260 × 0.52 = 135.2 ms.
    double Ms() const { return double(Count.HostBytes + Count.DeviceBytes) * CharMs; }
    // Only the counts are subtracted, and CharMs stays that of the left operand, so both operands
    // must come from the same line.
    TWire operator-(const TWire& AOther) const {
        TWire d = *this;
        d.Count.Writes -= AOther.Count.Writes;
        d.Count.HostBytes -= AOther.Count.HostBytes;
        d.Count.DeviceBytes -= AOther.Count.DeviceBytes;
        return d;
    }
};

TWire WireOf(TSimRegulatorDevice& ADevice) {
    // Holding the device's recursive lock reads the count and the character time at one consistent
    // moment.
    std::lock_guard<std::recursive_mutex> lock(ADevice.Lock());
    return {ADevice.Unit().Link().WireCount(), ADevice.Unit().Link().CharTimeMs()};
}

struct TCall {
    double Start;
    double End;
    uint32_t Address;
    size_t Size;
    bool Ok;
    TWire WireAtStart;
    TWire WireAtEnd;
};

// The built-in protocol, noting the time and the line's count around every read and download
// the thread makes through it.
class TTimedProtocol : public TComProtocol {
public:
    void SetDevice(TSimRegulatorDevice* ADevice) { FDevice = ADevice; }
    // Braced initialisers evaluate left to right, so End is read before WireAtEnd. Because the
    // counts are also taken before start, the counted span encloses the timed one.
    bool Read(uint32_t AHandle, uint32_t AAddress, TDynBytes& AData) override {
        const TWire before = WireOf(*FDevice);
        const double start = MonotonicMs();
        const bool ok = TComProtocol::Read(AHandle, AAddress, AData);
        Record(FReads, {start, MonotonicMs(), AAddress, AData.size(), ok, before, WireOf(*FDevice)});
        return ok;
    }
    bool Download(uint32_t AHandle, uint32_t AAddress, const TDynBytes& AData) override {
        const TWire before = WireOf(*FDevice);
        const double start = MonotonicMs();
        const bool ok = TComProtocol::Download(AHandle, AAddress, AData);
        Record(FDownloads, {start, MonotonicMs(), AAddress, AData.size(), ok, before, WireOf(*FDevice)});
        return ok;
    }
    // Returns a copy under the lock, so the caller can scan it while the thread keeps appending.
    std::vector<TCall> Reads() {
        std::lock_guard<std::mutex> lock(FLock);
        return FReads;
    }
    std::vector<TCall> Downloads() {
        std::lock_guard<std::mutex> lock(FLock);
        return FDownloads;
    }
    // Discards earlier calls, so a later scan sees only calls made after this point.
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
    TSimRegulatorDevice* FDevice = nullptr;
    std::mutex FLock; // guards both call lists: the thread appends, the benchmark reads
    std::vector<TCall> FReads;
    std::vector<TCall> FDownloads;
};

// A fresh simulated regulator (timed link, default options) as the stand-in's only device.
std::shared_ptr<TSimRegulatorDevice> FreshDevice() {
    SimFtdi_Reset();
    SimFtdi_RecordCalls(false); // the figures are not to pay for a test's call record
    auto device = std::make_shared<TSimRegulatorDevice>(TSimOptions{}, 0);
    SimFtdi_AddDevice(device);
    return device;
}

// Puts the simulated chip's latency timer back to 16 ms for the chip-default rows. Callers run it
// after connecting, so that it replaces whatever setting the connect left.
void SetChipDefaultLatency(TSimRegulatorDevice& ADevice) {
    std::lock_guard<std::recursive_mutex> lock(ADevice.Lock());
    ADevice.Unit().Link().SetLatencyTimer(DefaultChipLatencyMs);
}

int LatencyOf(TSimRegulatorDevice& ADevice) {
    std::lock_guard<std::recursive_mutex> lock(ADevice.Lock());
    return ADevice.Unit().Link().LatencyTimer();
}

// The program's session on the simulated regulator, driven as the window drives it: the
// thread's synchronised calls run at once, the polled blocks go to the items every tick.
class TSessionRig {
public:
    // FDevice, FView and FProtocol are declared before FSession, so they already exist when the
    // session is built here. The protocol is pointed at the device before the session's thread is
    // given it.
    explicit TSessionRig(uint32_t ABaud) : FDevice(FreshDevice()) {
        FProtocol.SetDevice(FDevice.get());
        FSession = std::make_unique<TProgramSession>(FView, FERROLINK_PATH);
        FSession->Thread().SetProtocol(&FProtocol);
        FSession->Thread().SetDriverPropString(BaudProps(ABaud));
    }
    // The session is released first, then the com threads are freed and the simulated devices
    // cleared, so the next measurement starts with none of them.
    ~TSessionRig() {
        FSession.reset();
        FreeComThreads();
        SimFtdi_Reset();
    }
    TProgramSession& Session() { return *FSession; }
    TQuietView& View() { return FView; }
    TTimedProtocol& Protocol() { return FProtocol; }
    TSimRegulatorDevice& Device() { return *FDevice; }
    TWire Wire() { return WireOf(*FDevice); }

    // Runs the program's loop until ADone holds; false when ALimitMs passed first.
    bool RunUntil(const std::function<bool()>& ADone, double ALimitMs = 60000) {
        // Each turn runs the pending synchronised calls, polls the session once per TickMs, then
        // tests ADone. The 1 ms sleep limits the resolution of every time measured through this
        // loop to about a millisecond.
        const double start = MonotonicMs();
        while (MonotonicMs() - start < ALimitMs) {
            CheckSynchronize();
            // FNextTick starts at 0, so the first turn polls at once; the next tick is counted
            // from the end of the poll.
            if (MonotonicMs() >= FNextTick) {
                FSession->Poll();
                FNextTick = MonotonicMs() + TickMs;
            }
            if (ADone())
                return true;
            SleepMs(1);
        }
        return false;
    }
    bool Connect() {
        // Connect only issues the request; success means the session reports it can read within 20
        // s.
        return FSession->Connect() && RunUntil([&] { return FSession->CanRead(); }, 20000);
    }
    // Indices of the items of AUsage.
    std::vector<int> ItemsOf(TItemUsage AUsage) {
        std::vector<int> indices;
        for (int i = 0; i < FSession->Items().Count(); ++i)
            if (FSession->Items().Items(i)->Usage() == AUsage)
                indices.push_back(i);
        return indices;
    }
    // An empty list counts as all reported, so MeasureConnect tests for an empty list itself
    // before waiting on it.
    bool AllReported(const std::vector<int>& AIndices) {
        for (int i : AIndices)
            if (!FView.WasReported(i))
                return false;
        return true;
    }

private:
    std::shared_ptr<TSimRegulatorDevice> FDevice;
    TQuietView FView;
    TTimedProtocol FProtocol;
    std::unique_ptr<TProgramSession> FSession;
    double FNextTick = 0;
};

// Outcome of one RunRefresh. Ok stays false, and the other fields partly unset, when connecting or
// collecting seven starts fails.
struct TRefresh {
    double CycleMs = 0;
    TWire PassWire;  // per pass
    double Exchanges = 0; // per pass
    size_t Blocks = 0;
    int LatencyMs = 0;
    // Durations of every successful read in the record, not only the first block's.
    std::vector<double> ExchangeMs;
    bool Ok = false;
};

// Full refreshes of the program's collection: from one start of its first block's read to the
// next, six times; the line's count over the same span.
TRefresh RunRefresh(uint32_t ABaud, bool AChipDefault) {
    TRefresh result;
    TSessionRig rig(ABaud);
    // The collection is read from the thread before connecting; the address of its first block
    // marks the start of each pass.
    const TComCollectionItems blocks = rig.Session().Thread().ReadCollectionItems(0);
    if (blocks.empty() || !rig.Connect())
        return result;
    if (AChipDefault)
        SetChipDefaultLatency(rig.Device());
    result.LatencyMs = LatencyOf(rig.Device());
    result.Blocks = blocks.size();
    // Runs 300 ms with a condition that never holds; the calls from that time are then discarded
    // by Clear.
    rig.RunUntil([] { return false; }, 300);
    rig.Protocol().Clear();
    constexpr size_t Cycles = 6;
    std::vector<TCall> starts;
    // The whole read list is rescanned every turn. Seven starts of the first block give six full
    // passes between the first start and the last.
    rig.RunUntil([&] {
        starts.clear();
        for (const TCall& call : rig.Protocol().Reads())
            if (call.Address == blocks.front().Address)
                starts.push_back(call);
        return starts.size() > Cycles;
    });
    if (starts.size() <= Cycles)
        return result;
    const double passes = double(starts.size() - 1);
    // For example, starts at 0 ms and 600 ms with six passes give a cycle of 100 ms.
    result.CycleMs = (starts.back().Start - starts.front().Start) / passes;
    // Counts taken at the start of each first-block read, so exactly the bytes of whole passes
    // fall between them.
    result.PassWire = starts.back().WireAtStart - starts.front().WireAtStart;
    result.Exchanges = double(result.PassWire.Count.Writes) / passes;
    // Per-pass means rounded to the nearest byte; CharMs is kept, so PassWire.Ms() is the wire
    // time of one pass.
    result.PassWire.Count.HostBytes = uint64_t(double(result.PassWire.Count.HostBytes) / passes + 0.5);
    result.PassWire.Count.DeviceBytes = uint64_t(double(result.PassWire.Count.DeviceBytes) / passes + 0.5);
    // Successful reads from the whole record go in, including any made after the last counted
    // start.
    for (const TCall& call : rig.Protocol().Reads())
        if (call.Ok)
            result.ExchangeMs.push_back(call.End - call.Start);
    result.Ok = true;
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
        // Zeroing the count here makes the first receive after this send stamp First, and any
        // later receive stamp Complete.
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

std::string Ratio(double AMs, double AWireMs, double ARatio, int ADecimals = 2) {
    return Fixed(AMs, 1) + " ms / " + Fixed(AWireMs, 1) + " ms = " + Fixed(ARatio, ADecimals);
}

} // namespace

// A session built with an empty path is enough to list the read collection, without any simulated
// device.
std::vector<TBlockSpec> ProgramReadBlocks() {
    TQuietView view;
    TProgramSession session(view, "");
    std::vector<TBlockSpec> blocks;
    for (const TComCollectionItem& item : session.Thread().ReadCollectionItems(0))
        blocks.push_back({item.Address, item.DataSize});
    return blocks;
}

double MeasureRefresh(TBenchReport& AReport, uint32_t ABaud, const char* AId, double ATarget) {
    const std::string baud = std::to_string(ABaud) + " Bd";
    double passWire = 0;
    // First pass: the chip-default latency, producing a supporting row without an id or target.
    // Second pass: the driver's own latency, producing the targeted row. Only the second sets the
    // returned pass wire time.
    for (bool chipDefault : {true, false}) {
        const TRefresh refresh = RunRefresh(ABaud, chipDefault);
        const double wire = refresh.PassWire.Ms();
        // A failed run, or one with zero wire time, gets ratio 0, and its row shows "failed".
        const double ratio = refresh.Ok && wire > 0 ? refresh.CycleMs / wire : 0;
        if (!chipDefault && refresh.Ok)
            passWire = wire;
        const std::string latency = (chipDefault ? "chip default " : "driver's ") + std::to_string(refresh.LatencyMs) + " ms";
        // The chip-default row always counts as met. The driver's row must reach ratio ≤ ATarget:
        // for example, 140 ms over 100 ms of wire is 1.40, which meets a target of 1.4.
        AReport.Add({chipDefault ? "" : AId,
                     "full refresh of the program's collection (" + std::to_string(refresh.Blocks) + " blocks, " +
                         Fixed(refresh.Exchanges, 1) + " exchanges counted), " + baud + ", latency " + latency +
                         ": time / wire of the bytes carried",
                     refresh.Ok ? Ratio(refresh.CycleMs, wire, ratio) : "failed", ratio,
                     chipDefault ? "" : "<= " + Fixed(ATarget, 2), chipDefault || (refresh.Ok && ratio <= ATarget)});
        if (refresh.Ok)
            AReport.Add({"", "one exchange, " + baud + ", latency " + latency + ": median / p95",
                         Fixed(Median(refresh.ExchangeMs), 2) + " / " + Fixed(Percentile(refresh.ExchangeMs, 0.95), 2) +
                             " ms",
                         Median(refresh.ExchangeMs), "", true});
    }
    return passWire;
}

void MeasureConnect(TBenchReport& AReport, double APassWireMs) {
    constexpr double Target = 1.5;
    double ms = 0;
    bool ok = false;
    {
        // The rig lives in its own scope, so the session and the simulated device are gone before
        // the row is added.
        TSessionRig rig(19200);
        const std::vector<int> values = rig.ItemsOf(iuValue);
        const double start = MonotonicMs();
        // Timing starts before the connect request and ends when every value item has been
        // reported, or when 30 s have passed.
        ok = !values.empty() && rig.Session().Connect() && rig.RunUntil([&] { return rig.AllReported(values); }, 30000);
        ms = MonotonicMs() - start;
    }
    // Without a pass wire time from P1 there is nothing to divide by, so P10 is reported as
    // failed.
    ok = ok && APassWireMs > 0;
    const double ratio = ok ? ms / APassWireMs : 0;
    AReport.Add({"P10", "connect to every measured value shown, 19200 Bd, latency 1 ms: time / wire of one full pass",
                 ok ? Ratio(ms, APassWireMs, ratio) : "failed", ratio, "<= 1.5", ok && ratio <= Target});
}

void MeasureConfigWrite(TBenchReport& AReport) {
    constexpr double Target = 1.3;
    // The pauses the write sequence prescribes: the commit's wait, then the window's short one.
    constexpr double PausesMs = TWriteSequence::CommitDelayMs + 100;
    double ms = 0;
    TWire wire;
    std::string failure;
    {
        TSessionRig rig(19200);
        const std::vector<int> params = rig.ItemsOf(iuParam);
        TProgramSession& session = rig.Session();
        // What the regulator holds, as a user starting from a read does.
        if (!rig.Connect() || !rig.RunUntil([&] { return session.CanWrite(); }, 20000))
            failure = "no connection that may write";
        if (failure.empty()) {
            // Reports are cleared before the read, so the wait ends only on fresh reports of every
            // parameter item.
            rig.View().ClearReported();
            session.Read();
            if (!rig.RunUntil([&] { return rig.AllReported(params); }, 30000))
                failure = "the first read did not complete";
        }
        if (failure.empty()) {
            // The fields written back are the ones just read, so the write repeats what the
            // regulator already holds.
            const TConfigFields fields = ItemsToFields(session.Items());
            const TWire before = rig.Wire();
            const int errors = rig.View().Errors;
            const double start = MonotonicMs();
            // The write fails if it is refused, is still running after 30 s, or if the view
            // counted any new error meanwhile.
            if (!session.Write(fields) || !rig.RunUntil([&] { return !session.Writing(); }, 30000) ||
                rig.View().Errors != errors)
                failure = "the write failed";
            // The read-back: blocks polled before the request do not count as its answer.
            session.Poll();
            rig.View().ClearReported();
            session.Read();
            if (failure.empty() && !rig.RunUntil([&] { return rig.AllReported(params); }, 30000))
                failure = "the read-back did not complete";
            // The span runs from the write request to the end of the read-back, and the line count
            // over it includes both parts.
            ms = MonotonicMs() - start;
            wire = rig.Wire() - before;
        }
    }
    const bool ok = failure.empty();
    // The bound is the counted wire time plus the fixed pauses; elapsed time over that bound must
    // stay at or below 1.3.
    const double bound = wire.Ms() + PausesMs;
    const double ratio = ok ? ms / bound : 0;
    AReport.Add({"P11",
                 "configuration write and read-back, 19200 Bd (" + std::to_string(wire.Count.Writes) +
                     " exchanges counted): time / (wire " + Fixed(wire.Ms(), 1) + " ms + pauses " + Fixed(PausesMs, 0) +
                     " ms)",
                 ok ? Ratio(ms, bound, ratio) : "failed: " + failure, ratio, "<= 1.3", ok && ratio <= Target});
}

void MeasureFirmware(TBenchReport& AReport, uint32_t ABaud, const char* AId, double ATarget) {
    constexpr size_t ImageBytes = 64 * 1024;
    // The process id in the name keeps runs that overlap from sharing one image file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("trellion-bench-" + std::to_string(::getpid()) + ".hex")).string();
    // The temporary stream is flushed and closed at the end of this statement, before the download
    // opens the file.
    std::ofstream(path, std::ios::binary) << MakeHexImage(ImageBytes);
    double transfer = 0;
    TWire wire;
    size_t bytes = 0;
    bool ok = false;
    {
        auto device = FreshDevice();
        TTimedProtocol protocol;
        protocol.SetDevice(device.get());
        auto driver = CreatePlugin<TComDriver>(FERROLINK_PATH);
        auto thread = std::make_unique<TComThread>("link bench");
        // Collects every command completion the thread reports, in order; CheckSynchronize in the
        // wait loop lets the completions arrive.
        std::vector<std::pair<TComCommandCode, int32_t>> done;
        thread->SetOptions(TComOptions());
        thread->SetOnCommand([&](TComThread*, TComCommandCode ACommand, int32_t ARetCode) {
            done.push_back({ACommand, ARetCode});
        });
        thread->SetProtocol(&protocol);
        thread->SetDriver(driver.get());
        thread->SetExpectedFirmwareCode(TProgramSession::ExpectedFirmwareCode);
        thread->SetMaxCollectionSize(TProgramSession::MaxCollectionSize);
        thread->SetDriverPropString(BaudProps(ABaud));
        // Issues one command and waits for a completion of that same command reported after it was
        // issued. Returns -1 on refusal or timeout, otherwise the thread's return code.
        auto run = [&](TComCommandCode ACommand, const TComVarData& AVarData, double ALimitMs) {
            const size_t before = done.size();
            if (!thread->SetCommand(ACommand, AVarData))
                return -1;
            const double start = MonotonicMs();
            while (MonotonicMs() - start < ALimitMs) {
                CheckSynchronize();
                for (size_t i = before; i < done.size(); ++i)
                    if (done[i].first == ACommand)
                        return int(done[i].second);
                SleepMs(1);
            }
            return -1;
        };
        // The connect must succeed before the download; any failure leaves ok false and the row
        // reads "failed".
        if (driver->Loaded() && run(ccConnect, 1, 10000) == 0 && run(ccDownload, path, 180000) == 0) {
            const std::vector<TCall> calls = protocol.Downloads();
            for (const TCall& call : calls)
                bytes += call.Size;
            // From the first block's request to the last block's reply: everything between,
            // progress reports included, but not the boot-mode and reset waits around it.
            ok = !calls.empty() && bytes == ImageBytes;
            if (ok) {
                transfer = calls.back().End - calls.front().Start;
                wire = calls.back().WireAtEnd - calls.front().WireAtStart;
            }
        }
        // The thread is stopped and freed before the driver it uses, and the simulated devices are
        // cleared last.
        thread->SafeTerminate(3000);
        thread.reset();
        driver.reset();
        SimFtdi_Reset();
    }
    std::filesystem::remove(path);
    // The ratio is 0 unless the transfer succeeded with wire time counted.
    const double ratio = ok && wire.Ms() > 0 ? transfer / wire.Ms() : 0;
    AReport.Add({AId,
                 "64 KiB firmware image, " + std::to_string(ABaud) + " Bd, transfer only (" +
                     std::to_string(wire.Count.Writes) + " exchanges counted): time / wire",
                 ok ? Fixed(transfer / 1000, 2) + " s / " + Fixed(wire.Ms() / 1000, 2) + " s = " + Fixed(ratio, 3)
                    : "failed",
                 ratio, "<= " + Fixed(ATarget, 2), ok && ratio <= ATarget});
}

void TraceExchanges(TBenchReport& AReport, const std::vector<TBlockSpec>& ABlocks, uint32_t ABaud) {
    // Reads larger than this are skipped, so every traced read is one request and one reply.
    constexpr int MaxMessage = 64;
    // A failed load or connect skips only that latency setting, and its rows are left out.
    for (bool chipDefault : {true, false}) {
        auto device = FreshDevice();
        auto driver = CreatePlugin<TComDriver>(FERROLINK_PATH);
        double sums[3] = {0, 0, 0};
        double wireMs = 0;
        int count = 0, latency = 0;
        {
            TTracedLumen proto;
            proto.SetDriver(driver.get());
            proto.SetDriverPropString(BaudProps(ABaud));
            if (!driver->Loaded() || !proto.Connect())
                continue;
            if (chipDefault)
                SetChipDefaultLatency(*device);
            latency = LatencyOf(*device);
            // Three rounds over every small block; the sums are divided by the number of
            // successful reads.
            for (int round = 0; round < 3; ++round)
                for (const TBlockSpec& block : ABlocks) {
                    if (block.Size > MaxMessage)
                        continue; // one exchange per read keeps the stamps apart
                    TDynBytes data(size_t(block.Size));
                    const TWire before = WireOf(*device);
                    if (!proto.Read(block.Address, data))
                        continue;
                    // The stamps split each exchange into writing the request, waiting for the
                    // first reply byte, and receiving the rest.
                    sums[0] += proto.Stamp.Written - proto.Stamp.Begin;
                    sums[1] += proto.Stamp.First - proto.Stamp.Written;
                    sums[2] += proto.Stamp.Complete - proto.Stamp.First;
                    wireMs += (WireOf(*device) - before).Ms();
                    ++count;
                }
            proto.Disconnect();
        }
        driver.reset();
        SimFtdi_Reset();
        // With no successful read there is no mean to report, so this setting adds no rows.
        if (count == 0)
            continue;
        const std::string head = "trace " + std::to_string(ABaud) + " Bd, latency " + std::to_string(latency) + " ms: ";
        const char* names[3] = {"request written (call returns)", "first reply byte seen", "reply complete"};
        for (int k = 0; k < 3; ++k)
            AReport.Add({"", head + names[k] + ", mean after previous step", Fixed(sums[k] / count, 2) + " ms",
                         sums[k] / count, "", true});
        // Mean wire time of request and reply, for comparison with the three step means above.
        AReport.Add({"", head + "wire time of request and reply, mean", Fixed(wireMs / count, 2) + " ms",
                     wireMs / count, "", true});
    }
}
