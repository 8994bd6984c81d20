// Micro benchmarks of the computations on the hot paths: the frame checks, handing a full poll
// to the items (and to the window when it is built), image decoding and configuration files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "Clock.h"
#include "ConfigFile.h"
#include "FirmwareImage.h"
#include "ImageText.h"
#include "MeasurementHistory.h"
#include "ProgramSession.h"
#include "QuietView.h"
#include "ProtoLumenCheck.h"
#include "Synchronize.h"
#include "TickFixture.h"
#ifdef TRELLION_BENCH_WINDOW
#include <QApplication>

#include "MainForm.h"
#include "TrendView.h"
#endif

namespace {

constexpr size_t ImageSize = 1024 * 1024;

void BM_Check(benchmark::State& AState) {
    const auto type = TComProtoLumenCRCType(AState.range(0));
    uint8_t frame[64];
    for (size_t i = 0; i < sizeof frame; ++i)
        frame[i] = uint8_t(i * 37 + 1);
    for (auto _ : AState) {
        benchmark::DoNotOptimize(frame);
        benchmark::DoNotOptimize(ProtoLumenCheckOf(type, frame, sizeof frame));
    }
    AState.SetBytesProcessed(int64_t(AState.iterations()) * int64_t(sizeof frame));
}
BENCHMARK(BM_Check)->Arg(crc16Type1)->Arg(crc16Type2)->Arg(crcSumModFF)->ArgName("check");

// The program's items without a window; no driver is needed to build the collection.
void BM_DistributeFullPoll(benchmark::State& AState) {
    TQuietView view;
    TProgramSession session(view, "");
    TTickFixture fixture(session.Thread());
    for (auto _ : AState)
        fixture.Tick(session.Items());
    AState.counters["blocks"] = double(fixture.BlockCount());
    AState.counters["updates/tick"] = double(view.Updates) / double(AState.iterations());
}
BENCHMARK(BM_DistributeFullPoll)->Unit(benchmark::kMicrosecond);

// The program's read collection with room for one reading per block.
std::vector<TComCollectionItem> OneReadingBlocks(TProgramSession& ASession) {
    std::vector<TComCollectionItem> blocks = ASession.Thread().ReadCollectionItems(0);
    for (TComCollectionItem& b : blocks) {
        b.DataCount = 1;
        b.Data.assign(size_t(b.DataSize), 0);
        b.TimeStamps.assign(1, 0.0);
    }
    return blocks;
}

// Every block of the program's collection read once with new values (a full pass, more than
// one 50 ms tick gathers even at 115200 Bd), decoded into the measured values, kept in the
// history and counted in the summary: the session's path for a tick's readings.
void BM_HistoryTick(benchmark::State& AState) {
    TQuietView view;
    TProgramSession session(view, "");
    std::vector<TComCollectionItem> blocks = OneReadingBlocks(session);
    double now = PreciseNow();
    uint8_t pattern = 0;
    for (auto _ : AState) {
        AState.PauseTiming();
        now += 50.0 / 86400000.0;
        ++pattern;
        for (TComCollectionItem& b : blocks) {
            b.TimeStamps[0] = now;
            for (size_t i = 0; i < b.Data.size(); ++i)
                b.Data[i] = uint8_t(pattern + i);
        }
        AState.ResumeTiming();
        session.Measurements().Add(blocks);
    }
    AState.counters["blocks"] = double(blocks.size());
    AState.counters["columns"] = double(session.Measurements().Columns().size());
}
BENCHMARK(BM_HistoryTick)->Unit(benchmark::kMicrosecond);

// Memory of 24 hours of every measured value changing at every reading: at 12 passes a
// second (a full pass at 115200 Bd) and at the history's own bound.
void BM_HistoryDay(benchmark::State& AState) {
    const double rate = double(AState.range(0));
    for (auto _ : AState) {
        TQuietView view;
        TProgramSession session(view, "");
        const int channels = session.History().Channels();
        TMeasurementHistory history(channels);
        const double t0 = 1.8e12;
        const auto readings = size_t(24 * 3600 * rate);
        for (size_t i = 0; i < readings; ++i)
            for (int c = 0; c < channels; ++c)
                history.Append(c, t0 + double(i) * 1000.0 / rate, double((i + size_t(c)) % 97));
        AState.counters["MB"] = double(history.MemoryBytes()) / 1e6;
        AState.counters["channels"] = channels;
    }
}
BENCHMARK(BM_HistoryDay)->Arg(12)->Arg(32)->ArgName("per_s")->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef TRELLION_BENCH_WINDOW
// The tick through the shown offscreen window, with the paint it causes: Qt paints the changed
// widgets into the window's backing store image when it handles the update requests. live:0
// changes every item (as after a read request), live:1 only the live values (as while polling).
void BM_WindowTick(benchmark::State& AState) {
    const bool liveOnly = AState.range(0) != 0;
    TMainForm form;
    form.SetDefaults();
    form.show();
    QApplication::processEvents();
    TTickFixture fixture(*form.Thread());
    long changed = 0;
    int updates = 0;
    form.DataItems().OnItemUpdate = [&, inner = form.DataItems().OnItemUpdate](TDataItemList* AList, int AIndex,
                                                                              bool AValue, bool AMinMax, bool AForce) {
        ++updates;
        if (inner)
            inner(AList, AIndex, AValue, AMinMax, AForce);
    };
    for (auto _ : AState) {
        updates = 0;
        fixture.Tick(form.DataItems(), !liveOnly);
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        changed += updates;
    }
    AState.counters["blocks"] = double(fixture.BlockCount());
    AState.counters["items changed/tick"] = double(changed) / double(AState.iterations());
}
BENCHMARK(BM_WindowTick)->Arg(0)->Arg(1)->ArgName("live")->Unit(benchmark::kMicrosecond);

// The trend panel painting 24 hours of history, every series shown, 1280 pixels wide: the
// history filled through the session's own path at 12 passes a second with every value moving.
void BM_TrendPaintDay(benchmark::State& AState) {
    TQuietView view;
    TProgramSession session(view, "");
    std::vector<TComCollectionItem> blocks = OneReadingBlocks(session);
    const double start = PreciseNow() - 1.0;
    const int passes = 24 * 3600 * 12;
    for (int p = 0; p < passes; ++p) {
        for (TComCollectionItem& b : blocks) {
            b.TimeStamps[0] = start + p / 12.0 / 86400.0;
            for (size_t i = 0; i < b.Data.size(); ++i)
                b.Data[i] = uint8_t((p * 7 + int(i) * 13) % 251);
        }
        session.Measurements().Add(blocks);
    }
    TTrendView trend(session);
    trend.SetSpanSeconds(24 * 3600);
    for (auto _ : AState)
        benchmark::DoNotOptimize(trend.Render(QSize(1280 + 104, 480)));
    AState.counters["history_MB"] = double(session.History().MemoryBytes()) / 1e6;
}
BENCHMARK(BM_TrendPaintDay)->Unit(benchmark::kMillisecond);
#endif

void DecodeImage(benchmark::State& AState, TFirmwareImageKind AKind, const std::string& AText) {
    for (auto _ : AState) {
        TSegments segments;
        const auto result = ReadFirmwareImage(AKind, reinterpret_cast<const uint8_t*>(AText.data()), AText.size(),
                                              "", segments);
        if (result != frOk) {
            AState.SkipWithError("the image does not decode");
            break;
        }
        benchmark::DoNotOptimize(segments.data());
    }
    AState.SetBytesProcessed(int64_t(AState.iterations()) * int64_t(ImageSize));
}

void BM_DecodeHex1MiB(benchmark::State& AState) {
    static const std::string text = MakeHexImage(ImageSize);
    DecodeImage(AState, fkHex, text);
}
BENCHMARK(BM_DecodeHex1MiB)->Unit(benchmark::kMillisecond);

void BM_DecodeSRecord1MiB(benchmark::State& AState) {
    static const std::string text = MakeSRecordImage(ImageSize);
    DecodeImage(AState, fkSRecord, text);
}
BENCHMARK(BM_DecodeSRecord1MiB)->Unit(benchmark::kMillisecond);

std::string ConfigPath() {
    return (std::filesystem::temp_directory_path() / ("trellion-bench-" + std::to_string(::getpid()) + ".gvz"))
        .string();
}

void BM_ConfigWrite(benchmark::State& AState) {
    TQuietView view;
    TProgramSession session(view, "");
    const std::string path = ConfigPath();
    for (auto _ : AState)
        if (!SaveConfiguration(session.Items(), path).Saved) {
            AState.SkipWithError("cannot write the configuration file");
            break;
        }
    std::filesystem::remove(path);
}
BENCHMARK(BM_ConfigWrite)->Unit(benchmark::kMicrosecond);

void BM_ConfigRead(benchmark::State& AState) {
    TQuietView view;
    TProgramSession session(view, "");
    const std::string path = ConfigPath();
    SaveConfiguration(session.Items(), path);
    for (auto _ : AState)
        if (LoadConfiguration(session.Items(), path).Result != clLoaded) {
            AState.SkipWithError("cannot read the configuration file back");
            break;
        }
    std::filesystem::remove(path);
}
BENCHMARK(BM_ConfigRead)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
#ifdef TRELLION_BENCH_WINDOW
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#endif
    SetMainThread();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
