/*
 * Takes benchmark figures on whole processes and adds each as a row to a TBenchReport. Child
 * processes are started with posix_spawn, given their own temporary home and settings folders, and
 * read through /proc for CPU time, context switches and memory. They are then stopped with
 * SIGTERM, or with SIGKILL after about three seconds. MeasureTick runs the micro-benchmark
 * executable and searches its JSON output. MeasureProgram starts the program for start-up time and
 * peak memory, and for CPU share in three modes when the serial driver and pseudo-terminal runner
 * are built. MeasureHexDecoding compares in-process decoding with srec_cat, and TMemoryWatch keeps
 * one program running from Start to Finish, while Sample notes the first reading once it is due.
 */
#include "ProgramProbe.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Clock.h"
#include "ComThreads.h"
#include "FirmwareImage.h"
#include "ImageText.h"
#include "ProgramSession.h"
#include "ProgramSettings.h"
#include "QuietView.h"

// The calling process's own environment, which each child inherits after the extra variables Spawn
// is given.
extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path TempPath(const std::string& AName) {
    // The process id keeps two bench processes running at once apart; e.g. pid 4242 and "home"
    // give <temp>/trellion-bench-4242-home.
    return fs::temp_directory_path() / ("trellion-bench-" + std::to_string(::getpid()) + "-" + AName);
}

// Starts AArgs[0] with the environment plus AExtraEnv; stdout to AOutFile when given. 0 on failure.
pid_t Spawn(const std::vector<std::string>& AArgs, const std::vector<std::string>& AExtraEnv,
            const std::string& AOutFile = "") {
    // The extra variables come first, so they precede any inherited variable of the same name.
    std::vector<std::string> env(AExtraEnv);
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    // The pointers borrow from AArgs and env, which outlive the posix_spawn call; each list ends
    // with the null entry that exec requires.
    std::vector<char*> argv, envp;
    for (const std::string& a : AArgs)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only descriptor 1 is redirected: the file is created or truncated with mode 0644, and stderr
    // stays inherited.
    if (!AOutFile.empty())
        posix_spawn_file_actions_addopen(&actions, 1, AOutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // argv[0] is taken as a path with no PATH search, so it must name the executable itself.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn reports failure through its return value; callers get 0, which no child's pid
    // can be.
    return rc == 0 ? pid : 0;
}

// Counts only the calling thread's CPU time, so other threads and processes do not add to it; e.g.
// 1 s and 500000 ns give 1000.5 ms.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// User plus system CPU time of a running process, ms.
double ProcessCpuMs(pid_t APid) {
    std::ifstream file("/proc/" + std::to_string(APid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The process name in parentheses may hold spaces or ')', so the fields are located after the
    // last ')'. When the process is gone the text is empty and -1 is returned.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    // close + 2 skips the ')' and the space after it, so the first field read is the state.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields after the name start at the state (3rd); utime and stime are the 14th and 15th.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    // utime and stime are in clock ticks; e.g. 250 ticks at 100 ticks a second give 2500 ms.
    return double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// A "Name:   value kB" line of /proc/PID/status, or of each of its threads summed.
long StatusValue(const std::string& AFile, const std::string& AName) {
    std::ifstream file(AFile);
    std::string line;
    // Only the first line that starts with the name and a colon counts. atol skips the blanks and
    // stops at " kB", so "VmRSS:   51200 kB" gives 51200; -1 when the file or the line is absent.
    while (std::getline(file, line))
        if (line.rfind(AName + ":", 0) == 0)
            return std::atol(line.c_str() + AName.size() + 1);
    return -1;
}

// Sums over each entry of /proc/PID/task, one per thread. A missing directory sets ec instead of
// throwing, so the sum is 0.
long ContextSwitches(pid_t APid) {
    long sum = 0;
    const std::string tasks = "/proc/" + std::to_string(APid) + "/task";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(tasks, ec))
        sum += StatusValue(entry.path() / "status", "voluntary_ctxt_switches");
    return sum;
}

// SIGTERM first, then up to 300 polls 10 ms apart (about 3 s) for the child to exit. Each poll
// also reaps it so it does not linger as a zombie; a child still running after that gets SIGKILL
// and a blocking wait.
void Stop(pid_t APid) {
    ::kill(APid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 300; ++i) {
        if (::waitpid(APid, &status, WNOHANG) == APid)
            return;
        SleepMs(10);
    }
    ::kill(APid, SIGKILL);
    ::waitpid(APid, &status, 0);
}

// Pid 0 means the program did not start or exited before its window was shown; ShownMs stays -1
// while the marker has not appeared.
struct TProgramRun {
    pid_t Pid = 0;
    double ShownMs = -1;
};

// Starts the program on the simulated regulator, offscreen, with its own settings folder; waits
// for the window (the program creates the marker file once it is visible).
TProgramRun StartProgram(bool AConnect, const fs::path& AHome) {
    TProgramRun run;
#ifdef TRELLION_PROGRAM
    const fs::path marker = AHome / "shown";
    fs::create_directories(AHome);
    // Removing the marker first keeps a file left by an earlier start in the same home from
    // counting for this one.
    fs::remove(marker);
    // The offscreen platform needs no display; HOME and XDG_CONFIG_HOME keep the program's
    // settings inside AHome.
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "HOME=" + AHome.string(),
                                    "XDG_CONFIG_HOME=" + (AHome / "config").string(),
                                    "TRELLION_SIM_DIR=" TRELLION_SIM_FOLDER,
                                    "TRELLION_SHOWN_MARKER=" + marker.string()};
    if (AConnect)
        env.push_back("TRELLION_CONNECT_AT_START=1");
    const double start = MonotonicMs();
    run.Pid = Spawn({TRELLION_PROGRAM, "--simulate"}, env);
    if (run.Pid == 0)
        return run;
    // Polls every 1 ms for up to 20 s. A child that exits is reaped here and Pid set to 0 so that
    // callers do not stop it; on a timeout Pid stays set and ShownMs stays -1.
    while (MonotonicMs() - start < 20000) {
        if (fs::exists(marker)) {
            run.ShownMs = MonotonicMs() - start;
            break;
        }
        int status = 0;
        if (::waitpid(run.Pid, &status, WNOHANG) == run.Pid) {
            run.Pid = 0;
            break;
        }
        SleepMs(1);
    }
#endif
    // Without TRELLION_PROGRAM the run comes back unchanged, with Pid 0.
    return run;
}

// "cpu_time" of the named benchmark in Google Benchmark's JSON output; -1 when absent.
double BenchmarkCpuTime(const std::string& AJson, const std::string& AName) {
    // A text search, not JSON parsing: the name must match whole inside its quotes, then the first
    // "cpu_time" after it is read. 11 is the length of the "cpu_time": key with its quotes and
    // colon.
    const size_t at = AJson.find("\"name\": \"" + AName + "\"");
    if (at == std::string::npos)
        return -1;
    const size_t cpu = AJson.find("\"cpu_time\":", at);
    return cpu == std::string::npos ? -1 : std::atof(AJson.c_str() + cpu + 11);
}

} // namespace

void MeasureTick(TBenchReport& AReport, const std::string& AFolder) {
    const fs::path out = TempPath("micro.json");
    // The filter is a regular expression, so BM_History also selects BM_HistoryTick and the
    // BM_HistoryDay runs.
    const pid_t pid = Spawn({AFolder + "/trellion_micro_bench",
                             "--benchmark_filter=BM_WindowTick|BM_DistributeFullPoll|BM_History|BM_TrendPaintDay",
                             "--benchmark_format=json", "--benchmark_min_time=0.5"},
                            {"QT_QPA_PLATFORM=offscreen"}, out.string());
    int status = 0;
    // When the spawn failed there is nothing to wait for, the output file may be missing, and
    // every lookup below gives -1, which produces the failed rows.
    if (pid != 0)
        ::waitpid(pid, &status, 0);
    std::ifstream file(out);
    const std::string json((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    fs::remove(out);
    // All in microseconds of CPU time.
    const double items = BenchmarkCpuTime(json, "BM_DistributeFullPoll") / 1000.0;
    if (items >= 0)
        AReport.Add({"", "tick: full poll handed to the items alone (no window), CPU", Fixed(items, 3) + " ms", items, "",
                     true});
    // Each name includes the benchmark's argument; the targets are CPU milliseconds per tick.
    const struct {
        const char* Name;
        const char* Measure;
        double Target;
    } rows[] = {
        {"BM_WindowTick/live:0", "tick with 100 items all changing, window and the paint it causes (offscreen), CPU", 0.5},
        {"BM_WindowTick/live:1", "tick with the live values changing, window and the paint it causes (offscreen), CPU",
         0.2},
    };
    for (const auto& row : rows) {
        const double tick = BenchmarkCpuTime(json, row.Name) / 1000.0;
        // Passes only when the benchmark was found and its figure is within the row's target.
        AReport.Add({"P4", row.Measure, tick >= 0 ? Fixed(tick, 3) + " ms" : "failed", tick,
                     "<= " + Fixed(row.Target, 1) + " ms", tick >= 0 && tick <= row.Target});
    }
    const double history = BenchmarkCpuTime(json, "BM_HistoryTick") / 1000.0;
    AReport.Add({"P8", "a tick's readings (a full pass) into the history, summary and record columns, CPU",
                 history >= 0 ? Fixed(history, 4) + " ms" : "failed", history, "<= 0.05",
                 history >= 0 && history <= 0.05});
    for (const char* rate : {"12", "32"}) {
        // e.g. rate "12" gives BM_HistoryDay/per_s:12/iterations:1.
        const std::string name = std::string("BM_HistoryDay/per_s:") + rate + "/iterations:1";
        const size_t at = json.find("\"name\": \"" + name + "\"");
        // The MB counter is looked up after the name; 5 is the length of the "MB": key. When the
        // entry is absent, no row is added.
        const size_t mb = at == std::string::npos ? at : json.find("\"MB\":", at);
        if (mb != std::string::npos)
            AReport.Add({"", std::string("history memory, 24 h of every measured value changing ") + rate +
                                 " times a second",
                         Fixed(std::atof(json.c_str() + mb + 5), 0) + " MB", 0, "", true});
    }
    // Unlike the others this figure is not divided by 1000; a missing entry (-1) is reported as
    // the window not built.
    const double paint = BenchmarkCpuTime(json, "BM_TrendPaintDay"); // milliseconds
    AReport.Add({"P9", "trend view painted with 24 h of history, every series, 1280 px plot, CPU",
                 paint >= 0 ? Fixed(paint, 2) + " ms" : "window not built", paint, "<= 16",
                 paint >= 0 && paint <= 16});
}

namespace {

#if defined(TRELLION_PROGRAM) && defined(SERIALDRV_PATH) && defined(SIM_PTY_PATH)
// A home for the program whose settings choose the serial-port driver on APort.
// ATrend: the trend panel shown at start, as a user left it at the last exit.
bool PrepareSerialHome(const fs::path& AHome, const std::string& APort, bool ATrend = false) {
    // user-dirs.dirs points the XDG documents folder into AHome, so the program's documents stay
    // inside the temporary home.
    fs::create_directories(AHome / "Documents");
    fs::create_directories(AHome / "config");
    std::ofstream(AHome / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << (AHome / "Documents").string()
                                                        << "\"\n";
    const TSettingsPaths paths = MakeSettingsPaths((AHome / "Documents").string());
    fs::create_directories(paths.SettingsFolder);
    TQuietView view;
    bool ok = false;
    {
        TProgramSession session(view, FERROLINK_PATH);
        session.TrendSettings().Shown = ATrend;
        TPluginList& drivers = ComThreads().Drivers();
        const int serial = drivers.AddByPath(SERIALDRV_PATH);
        // The chain stops at the first failing step; an empty string from SaveSettings counts as
        // success.
        ok = serial >= 0 && SelectDriver(drivers, serial, session.Thread()) &&
             SetDriverPort(*drivers.Item(serial), APort) && session.SaveSettings("", "", "", paths).empty();
    }
    FreeComThreads();
    return ok;
}

// A Share of -1 means no figure; Failure holds the reason when one is known.
struct TCpuRun {
    double Share = -1;   // % of one core
    double WakeUps = -1; // voluntary context switches of all threads, per second
    bool Served = false; // the regulator process answered meanwhile
    std::string Failure;
};

// How the program is left while it is measured.
enum TCpuMode { cmShown, cmMinimised, cmTrend /* shown, with the trend panel and a record running */ };

// CSV rows (the header included) that records in AFolder hold.
long RecordedRows(const fs::path& AFolder) {
    // Counts newline characters in every trellion-*.csv file, and a missing folder gives 0. A
    // header plus one data row gives 2, the least the trend run accepts.
    long rows = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(AFolder, ec))
        if (entry.path().filename().string().rfind("trellion-", 0) == 0 && entry.path().extension() == ".csv") {
            std::ifstream file(entry.path());
            rows += std::count(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>(), '\n');
        }
    return rows;
}

// One run: the regulator on a pseudo-terminal in its own process, the program connected to it
// through the serial-port driver, offscreen; its own CPU time and wake-ups over ASeconds.
TCpuRun MeasureCpuRun(const fs::path& AHome, int ASeconds, TCpuMode AMode) {
    TCpuRun run;
    // The runner creates this link to its pseudo-terminal, so removing it first makes its
    // appearance a sign of this start.
    const fs::path link = AHome / "regulator";
    fs::create_directories(AHome);
    fs::remove(link);
    const pid_t sim = Spawn({SIM_PTY_PATH, "--link", link.string()}, {}, (AHome / "sim.out").string());
    // Waits up to 500 × 10 ms = 5 s for the link.
    for (int i = 0; i < 500 && !fs::exists(link); ++i)
        SleepMs(10);
    if (sim == 0 || !fs::exists(link))
        run.Failure = "the pseudo-terminal runner did not start";
    else if (!PrepareSerialHome(AHome, link.string(), AMode == cmTrend))
        run.Failure = "cannot write the program's settings";
    if (!run.Failure.empty()) {
        if (sim != 0)
            Stop(sim);
        return run;
    }
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "HOME=" + AHome.string(),
                                    "XDG_CONFIG_HOME=" + (AHome / "config").string(), "TRELLION_CONNECT_AT_START=1"};
    if (AMode == cmMinimised)
        env.push_back("TRELLION_START_MINIMIZED=1");
    if (AMode == cmTrend)
        env.push_back("TRELLION_RECORD_AT_START=1");
    // No --simulate here: the program reaches the runner through the serial driver that the
    // prepared settings select.
    const pid_t program = Spawn({TRELLION_PROGRAM}, env);
    if (program == 0)
        run.Failure = "the program did not start";
    if (program != 0) {
        SleepMs(4000); // connected and polling by then
        // Both processes' CPU times and the clock are read together so that the spans match; a
        // rise in the runner's CPU time shows it answered.
        const double cpu0 = ProcessCpuMs(program), simCpu0 = ProcessCpuMs(sim), t0 = MonotonicMs();
        const long sw0 = ContextSwitches(program);
        SleepMs(ASeconds * 1000);
        const double cpu1 = ProcessCpuMs(program), simCpu1 = ProcessCpuMs(sim), t1 = MonotonicMs();
        // e.g. 6000 switches over 20000 ms give 300 wake-ups a second.
        run.WakeUps = double(ContextSwitches(program) - sw0) * 1000.0 / (t1 - t0);
        if (cpu0 >= 0 && cpu1 >= 0)
            run.Share = (cpu1 - cpu0) / (t1 - t0) * 100.0;
        run.Served = simCpu1 > simCpu0;
        Stop(program);
        // No figure for a record that did not run (the save folder is the data folder).
        if (AMode == cmTrend && RecordedRows(MakeSettingsPaths((AHome / "Documents").string()).DataFolder) < 2) {
            run.Share = -1;
            run.Failure = "no record was written";
        }
    }
    // The runner is stopped on every path that started it.
    Stop(sim);
    return run;
}
#endif

} // namespace

void MeasureProgram(TBenchReport& AReport, int ACpuSeconds) {
#ifdef TRELLION_PROGRAM
    const fs::path home = TempPath("home");
    std::vector<double> shown;
    // Three starts without connecting, all in the same home; a start that fails ends the series
    // early.
    for (int i = 0; i < 3; ++i) {
        TProgramRun run = StartProgram(false, home);
        if (run.Pid == 0)
            break;
        shown.push_back(run.ShownMs);
        Stop(run.Pid);
    }
    // A connected start adds a fourth start time and gives the peak memory.
    TProgramRun run = StartProgram(true, home);
    long peakKb = -1;
    if (run.Pid != 0) {
        SleepMs(5000); // connected and polling by then
        // VmHWM is the peak resident size, in kB.
        peakKb = StatusValue("/proc/" + std::to_string(run.Pid) + "/status", "VmHWM");
        shown.push_back(run.ShownMs);
        Stop(run.Pid);
    }
#if defined(SERIALDRV_PATH) && defined(SIM_PTY_PATH)
    // Each mode gets three runs, each in a fresh home removed afterwards; a run without a share
    // ends the mode, so ok needs all three.
    for (const TCpuMode mode : {cmShown, cmMinimised, cmTrend}) {
        const bool minimised = mode == cmMinimised, trend = mode == cmTrend;
        std::vector<double> shares, wakeUps;
        bool served = true;
        std::string failure;
        for (int i = 0; i < 3; ++i) {
            const TCpuRun cpu = MeasureCpuRun(TempPath("cpu-home"), ACpuSeconds, mode);
            std::error_code ec;
            fs::remove_all(TempPath("cpu-home"), ec);
            // Holds the latest run's reason, which is the failing run's reason when the loop
            // broke.
            failure = cpu.Failure;
            if (cpu.Share < 0)
                break;
            served = served && cpu.Served;
            shares.push_back(cpu.Share);
            wakeUps.push_back(cpu.WakeUps);
        }
        const bool ok = shares.size() == 3 && served;
        const double share = Median(shares), wakes = Median(wakeUps);
        // The trend panel's own bound: the whole program within 3 % while it draws and records.
        const double shareTarget = minimised ? 0.5 : trend ? 3 : 1.5, wakeTarget = minimised ? 120 : 300;
        AReport.Add({"P5",
                     std::string("CPU of trellion connected and ") +
                         (minimised ? "minimised" : trend ? "shown with the trend panel, recording" : "shown") +
                         ", regulator in its own process (serial driver on a pseudo-terminal, 19200 Bd): median of 3 x " +
                         std::to_string(ACpuSeconds) + " s",
                     ok ? Fixed(share, 2) + " % of one core, " + Fixed(wakes, 0) + " wake-ups/s"
                        : "failed: " + (!failure.empty() ? failure : served ? "no figure" : "the regulator was not asked"),
                     share, "<= " + Fixed(shareTarget, 1) + " %; <= " + Fixed(wakeTarget, 0) + "/s",
                     ok && share <= shareTarget && wakes <= wakeTarget});
    }
#else
    AReport.Add({"P5", "CPU of trellion connected", "serial driver or pseudo-terminal runner not built", 0, "<= 1.5 %",
                 false});
#endif
    std::error_code ec;
    fs::remove_all(home, ec);
    // The median start time is in ms; the row passes at 500 ms or less.
    const double start = Median(shown);
    AReport.Add({"P6", "start to window shown (median of " + std::to_string(shown.size()) + ", offscreen)",
                 shown.empty() ? "failed" : Fixed(start / 1000, 3) + " s", start / 1000, "<= 0.5 s",
                 !shown.empty() && start <= 500});
    // kB to MB; e.g. 81920 kB gives 80.0 MB, just within the bound.
    const double peakMb = double(peakKb) / 1024.0;
    AReport.Add({"P6", "peak resident memory of trellion --simulate (connected)",
                 peakKb > 0 ? Fixed(peakMb, 1) + " MB" : "failed", peakMb, "<= 80 MB", peakKb > 0 && peakMb <= 80});
#else
    AReport.Add({"P5", "CPU of trellion connected and polling", "program not built", 0, "<= 1.5 %", false});
    AReport.Add({"P6", "start to window shown; peak RSS", "program not built", 0, "<= 0.5 s; <= 80 MB", false});
#endif
}

namespace {
// CPU time of one srec_cat run converting AHex to binary; -1 on failure.
double SrecCatCpuMs(const fs::path& AHex, const fs::path& ABin) {
    // Converts the input as Intel HEX to a binary output file.
    const pid_t pid = Spawn({"/usr/bin/srec_cat", AHex.string(), "-Intel", "-o", ABin.string(), "-Binary"}, {});
    int status = 0;
    rusage usage{};
    // wait4 reaps the child and returns its resource usage. A failed spawn, an abnormal exit or a
    // non-zero status gives -1.
    if (pid == 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    // Seconds and microseconds are summed separately; e.g. 3000 µs user plus 1500 µs system give
    // 4.5 ms.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}
} // namespace

void MeasureHexDecoding(TBenchReport& AReport) {
    constexpr double Target = 10;
    constexpr size_t ImageBytes = 1024 * 1024;
    const fs::path hex = TempPath("image.hex"), empty = TempPath("empty.hex"), bin = TempPath("image.bin");
    std::ofstream(hex, std::ios::binary) << MakeHexImage(ImageBytes);
    // srec_cat refuses a file without data: one byte is its start-up.
    std::ofstream(empty, std::ios::binary) << ":0100000000FF\r\n:00000001FF\r\n";
    std::vector<double> ours, theirs, startUp;
    // Eleven in-process decodes, each timed by this thread's CPU time; any failure ends the series
    // and so fails the row.
    for (int i = 0; i < 11; ++i) {
        TSegments segments;
        const double start = ThreadCpuMs();
        if (ReadFirmwareFile(hex.string(), "", segments) != frOk)
            break;
        ours.push_back(ThreadCpuMs() - start);
    }
    for (int i = 0; i < 5; ++i) {
        // Five pairs of srec_cat runs. The median of the one-byte runs is later taken off as
        // process start-up.
        const double full = SrecCatCpuMs(hex, bin), none = SrecCatCpuMs(empty, bin);
        if (full < 0 || none < 0)
            break;
        theirs.push_back(full);
        startUp.push_back(none);
    }
    fs::remove(hex);
    fs::remove(empty);
    fs::remove(bin);
    // Here MB means 10^6 bytes, so 1 MiB is 1.048576 MB; e.g. 5 ms gives about 209.7 MB/s.
    const double mb = double(ImageBytes) / 1e6;
    const double oursMs = Median(ours), theirsMs = Median(theirs) - Median(startUp);
    const bool ok = ours.size() == 11 && theirs.size() == 5 && oursMs > 0 && theirsMs > 0;
    const double oursRate = ok ? mb / (oursMs / 1000) : 0, theirsRate = ok ? mb / (theirsMs / 1000) : 0;
    // Ours over theirs; e.g. 200 MB/s against 15 MB/s gives 13.3x, which passes the 10x target.
    const double ratio = ok ? oursRate / theirsRate : 0;
    AReport.Add({"P7",
                 "Intel HEX 1 MiB to blocks, CPU: ours / srec_cat to binary less its start-up (" +
                     Fixed(Median(startUp), 1) + " ms for a one-byte file)",
                 ok ? Fixed(oursRate, 0) + " MB/s (" + Fixed(oursMs, 2) + " ms) / " + Fixed(theirsRate, 0) + " MB/s (" +
                          Fixed(theirsMs, 1) + " ms) = " + Fixed(ratio, 1) + "x"
                    : (theirs.empty() ? "srec_cat missing or failed" : "decoding failed"),
                 ratio, ">= 10x", ok && ratio >= Target});
}

void TMemoryWatch::Start() {
#ifdef TRELLION_PROGRAM
    // Without TRELLION_PROGRAM nothing starts, FPid stays 0 and Finish reports a failure.
    FHome = TempPath("memory-home");
    TProgramRun run = StartProgram(true, FHome);
    FPid = run.Pid;
    // The clock starts once StartProgram has returned, that is after the window was shown or the
    // wait ended.
    FStartMs = MonotonicMs();
#endif
}

void TMemoryWatch::Finish(TBenchReport& AReport, double AMinutes) {
    const double warmUpMs = 30000;
    long firstKb = -1, lastKb = -1;
    if (FPid != 0) {
        const std::string status = "/proc/" + std::to_string(FPid) + "/status";
        // The first reading is due 30 s after Start and the last AMinutes after that. Each wait
        // covers only what has not passed yet; e.g. AMinutes 2 gives readings at 30 s and 150 s.
        const double firstAt = FStartMs + warmUpMs, lastAt = firstAt + AMinutes * 60000;
        if (MonotonicMs() < firstAt)
            SleepMs(int(firstAt - MonotonicMs()));
        // A reading that Sample has already taken is used in place of a new one.
        firstKb = FFirstKb >= 0 ? FFirstKb : StatusValue(status, "VmRSS");
        if (MonotonicMs() < lastAt)
            SleepMs(int(lastAt - MonotonicMs()));
        lastKb = StatusValue(status, "VmRSS");
        Stop(FPid);
        FPid = 0;
    }
    std::error_code ec;
    fs::remove_all(FHome, ec);
    const bool ok = firstKb > 0 && lastKb > 0;
    // e.g. 51200 kB, then 52224 kB, gives 1.00 MB, exactly at the bound.
    const double growth = ok ? double(lastKb - firstKb) / 1024.0 : 0;
    AReport.Add({"P13",
                 "resident memory growth of trellion --simulate connected over " + Fixed(AMinutes, 1) +
                     " min (after 30 s)",
                 ok ? Fixed(double(firstKb) / 1024, 1) + " -> " + Fixed(double(lastKb) / 1024, 1) + " MB = " +
                          Fixed(growth, 2) + " MB"
                    : "failed",
                 growth, "<= 1 MB", ok && growth <= 1.0});
}

void TMemoryWatch::Sample() {
    // Takes the first reading once, on the first call at or after 30 s past Start; earlier and
    // later calls do nothing.
    if (FPid != 0 && FFirstKb < 0 && MonotonicMs() >= FStartMs + 30000)
        FFirstKb = StatusValue("/proc/" + std::to_string(FPid) + "/status", "VmRSS");
}
