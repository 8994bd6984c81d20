// Micro benchmarks of the computations on the hot paths: the frame checks, handing a full poll
// to the items (and to the window when it is built), image decoding and configuration files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "ConfigFile.h"
#include "FirmwareImage.h"
#include "ImageText.h"
#include "ProgramSession.h"
#include "QuietView.h"
#include "ProtoLumenCheck.h"
#include "Synchronize.h"
#include "TickFixture.h"
#ifdef TRELLION_BENCH_WINDOW
#include <QApplication>

#include "MainForm.h"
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
