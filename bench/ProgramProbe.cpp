#include "ProgramProbe.h"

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
#include "FirmwareImage.h"
#include "ImageText.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path TempPath(const std::string& AName) {
    return fs::temp_directory_path() / ("trellion-bench-" + std::to_string(::getpid()) + "-" + AName);
}

// Starts AArgs[0] with the environment plus AExtraEnv; stdout to AOutFile when given. 0 on failure.
pid_t Spawn(const std::vector<std::string>& AArgs, const std::vector<std::string>& AExtraEnv,
            const std::string& AOutFile = "") {
    std::vector<std::string> env(AExtraEnv);
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    std::vector<char*> argv, envp;
    for (const std::string& a : AArgs)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!AOutFile.empty())
        posix_spawn_file_actions_addopen(&actions, 1, AOutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// User plus system CPU time of a running process, ms.
double ProcessCpuMs(pid_t APid) {
    std::ifstream file("/proc/" + std::to_string(APid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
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
    return double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// A "Name:   value kB" line of /proc/PID/status, or of each of its threads summed.
long StatusValue(const std::string& AFile, const std::string& AName) {
    std::ifstream file(AFile);
    std::string line;
    while (std::getline(file, line))
        if (line.rfind(AName + ":", 0) == 0)
            return std::atol(line.c_str() + AName.size() + 1);
    return -1;
}

long ContextSwitches(pid_t APid) {
    long sum = 0;
    const std::string tasks = "/proc/" + std::to_string(APid) + "/task";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(tasks, ec))
        sum += StatusValue(entry.path() / "status", "voluntary_ctxt_switches");
    return sum;
}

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
    fs::remove(marker);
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
    return run;
}

// "cpu_time" of the named benchmark in Google Benchmark's JSON output; -1 when absent.
double BenchmarkCpuTime(const std::string& AJson, const std::string& AName) {
    const size_t at = AJson.find("\"name\": \"" + AName + "\"");
    if (at == std::string::npos)
        return -1;
    const size_t cpu = AJson.find("\"cpu_time\":", at);
    return cpu == std::string::npos ? -1 : std::atof(AJson.c_str() + cpu + 11);
}

} // namespace

void MeasureTick(TBenchReport& AReport, const std::string& AFolder) {
    const fs::path out = TempPath("micro.json");
    const pid_t pid = Spawn({AFolder + "/trellion_micro_bench", "--benchmark_filter=BM_WindowItemUpdate|BM_DistributeFullPoll|BM_History|BM_TrendPaintDay",
                             "--benchmark_format=json", "--benchmark_min_time=0.5"},
                            {"QT_QPA_PLATFORM=offscreen"}, out.string());
    int status = 0;
    if (pid != 0)
        ::waitpid(pid, &status, 0);
    std::ifstream file(out);
    const std::string json((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    fs::remove(out);
    // Both run in microseconds.
    const double items = BenchmarkCpuTime(json, "BM_DistributeFullPoll") / 1000.0;
    const double window = BenchmarkCpuTime(json, "BM_WindowItemUpdate/paint:0") / 1000.0;
    const double painted = BenchmarkCpuTime(json, "BM_WindowItemUpdate/paint:1") / 1000.0;
    if (items >= 0)
        AReport.Add({"", "tick: full poll handed to the 100 items (no window), CPU", Fixed(items, 3) + " ms", items, "",
                     true});
    if (painted >= 0)
        AReport.Add({"", "tick plus the offscreen repaint of the changed widgets, CPU", Fixed(painted, 3) + " ms",
                     painted, "", true});
    const double history = BenchmarkCpuTime(json, "BM_HistoryTick") / 1000.0;
    AReport.Add({"P8", "a tick's readings (a full pass) into the history, summary and record columns, CPU",
                 history >= 0 ? Fixed(history, 4) + " ms" : "failed", history, "<= 0.05",
                 history >= 0 && history <= 0.05});
    for (const char* rate : {"12", "32"}) {
        const std::string name = std::string("BM_HistoryDay/per_s:") + rate + "/iterations:1";
        const size_t at = json.find("\"name\": \"" + name + "\"");
        const size_t mb = at == std::string::npos ? at : json.find("\"MB\":", at);
        if (mb != std::string::npos)
            AReport.Add({"", std::string("history memory, 24 h of every measured value changing ") + rate +
                                 " times a second",
                         Fixed(std::atof(json.c_str() + mb + 5), 0) + " MB", 0, "", true});
    }
    const double paint = BenchmarkCpuTime(json, "BM_TrendPaintDay"); // milliseconds
    AReport.Add({"P9", "trend view painted with 24 h of history, every series, 1280 px plot, CPU",
                 paint >= 0 ? Fixed(paint, 2) + " ms" : "window not built", paint, "<= 16",
                 paint >= 0 && paint <= 16});
    const double tick = window >= 0 ? window : items;
    AReport.Add({"P4", window >= 0 ? "tick: 100 items all changing, through the window's ItemUpdate, CPU"
                                   : "tick: 100 items all changing (window not built), CPU",
                 tick >= 0 ? Fixed(tick, 3) + " ms" : "failed", tick, "<= 0.5", tick >= 0 && tick <= 0.5});
}

void MeasureProgram(TBenchReport& AReport, int ACpuSeconds) {
#ifdef TRELLION_PROGRAM
    const fs::path home = TempPath("home");
    std::vector<double> shown;
    for (int i = 0; i < 3; ++i) {
        TProgramRun run = StartProgram(false, home);
        if (run.Pid == 0)
            break;
        shown.push_back(run.ShownMs);
        Stop(run.Pid);
    }
    TProgramRun run = StartProgram(true, home);
    double share = -1, switches = 0;
    long peakKb = -1;
    if (run.Pid != 0) {
        SleepMs(3000); // connected and polling by then
        const double cpu0 = ProcessCpuMs(run.Pid), t0 = MonotonicMs();
        const long sw0 = ContextSwitches(run.Pid);
        SleepMs(ACpuSeconds * 1000);
        const double cpu1 = ProcessCpuMs(run.Pid), t1 = MonotonicMs();
        switches = double(ContextSwitches(run.Pid) - sw0) * 1000.0 / (t1 - t0);
        peakKb = StatusValue("/proc/" + std::to_string(run.Pid) + "/status", "VmHWM");
        if (cpu0 >= 0 && cpu1 >= 0)
            share = (cpu1 - cpu0) / (t1 - t0) * 100.0;
        shown.push_back(run.ShownMs);
        Stop(run.Pid);
    }
    std::error_code ec;
    fs::remove_all(home, ec);
    AReport.Add({"P5", "CPU of trellion over " + std::to_string(ACpuSeconds) + " s connected and polling",
                 share >= 0 ? Fixed(share, 2) + " % of one core (" + Fixed(switches, 0) + " thread wake-ups/s)" : "failed",
                 share, "<= 3 %", share >= 0 && share <= 3});
    const double start = Median(shown);
    AReport.Add({"P6", "start to window shown (median of " + std::to_string(shown.size()) + ", offscreen)",
                 shown.empty() ? "failed" : Fixed(start / 1000, 3) + " s", start / 1000, "<= 0.5 s",
                 !shown.empty() && start <= 500});
    const double peakMb = double(peakKb) / 1024.0;
    AReport.Add({"P6", "peak resident memory of trellion (connected)", peakKb > 0 ? Fixed(peakMb, 1) + " MB" : "failed",
                 peakMb, "<= 80 MB", peakKb > 0 && peakMb <= 80});
#else
    AReport.Add({"P5", "CPU of trellion connected and polling", "program not built", 0, "<= 3 %", false});
    AReport.Add({"P6", "start to window shown; peak RSS", "program not built", 0, "<= 0.5 s; <= 80 MB", false});
#endif
}

void MeasureHexDecoding(TBenchReport& AReport) {
    const fs::path hex = TempPath("image.hex"), bin = TempPath("image.bin");
    std::ofstream(hex, std::ios::binary) << MakeHexImage(1024 * 1024);
    std::vector<double> ours, theirs;
    for (int i = 0; i < 5; ++i) {
        TSegments segments;
        const double start = ThreadCpuMs();
        if (ReadFirmwareFile(hex.string(), "", segments) != frOk)
            break;
        ours.push_back(ThreadCpuMs() - start);
    }
    for (int i = 0; i < 3; ++i) {
        const pid_t pid = Spawn({"/usr/bin/srec_cat", hex.string(), "-Intel", "-o", bin.string(), "-Binary"}, {});
        int status = 0;
        rusage usage{};
        if (pid == 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            break;
        theirs.push_back(double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0);
    }
    fs::remove(hex);
    fs::remove(bin);
    const bool ok = ours.size() == 5 && theirs.size() == 3;
    const double ratio = ok ? Median(theirs) / Median(ours) : 0;
    AReport.Add({"P7", "Intel HEX 1 MiB: srec_cat CPU / ours CPU",
                 ok ? Fixed(Median(theirs), 1) + " ms / " + Fixed(Median(ours), 1) + " ms = " + Fixed(ratio, 1) + "x"
                    : (theirs.empty() ? "srec_cat missing or failed" : "decoding failed"),
                 ratio, ">= 5x", ok && ratio >= 5});
}
