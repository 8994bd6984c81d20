// The measured values as a script takes them: watch --json and --csv and record's file, read
// by Python's own json and csv modules, and a recording killed on the way.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <thread>

#include "CliProcess.h"
#include "DataItemList.h"
#include "MeasurementColumns.h"
#include "VariableMap.h"

namespace {

// Checks a file the way a script would read it; prints what is wrong and exits 1.
// argv: mode (json|csv), file, expected keys or headings joined by "|".
const char* CheckerScript = R"PY(
import csv, json, re, sys
mode, name, expected = sys.argv[1], sys.argv[2], sys.argv[3].split("|")
iso = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$")
def fail(text):
    print(text)
    sys.exit(1)
times = []
if mode == "json":
    with open(name, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for line in lines:
        obj = json.loads(line)
        if list(obj.keys()) != ["time"] + expected:
            fail("keys: %s" % list(obj.keys()))
        for key in expected:
            if type(obj[key]) not in (int, float):
                fail("%s is not a number: %r" % (key, obj[key]))
        # Values from every measured block, also the last read ones, are there from the first line.
        if obj["TimeTD"] != 7200 or not obj["Temp"] > 0:
            fail("a value that was never measured: %s" % line)
        times.append(obj["time"])
else:
    with open(name, newline="", encoding="utf-8") as f:
        text = f.read()
    if not text.endswith("\r\n"):
        fail("the file ends inside a row: %r" % text[-80:])
    rows = list(csv.reader(text.splitlines()))
    if rows[0] != ["time"] + expected:
        fail("header: %s" % rows[0])
    for row in rows[1:]:
        if len(row) != len(rows[0]) or any(field == "" for field in row):
            fail("incomplete row: %s" % row)
        for field in row[1:]:
            float(field)
        times.append(row[0])
    lines = rows[1:]
for t in times:
    if not iso.match(t):
        fail("time: %s" % t)
if times != sorted(times):
    fail("times out of order")
print(len(times))
)PY";

// Runs the checker; its output (the number of records, or what is wrong) and whether it passed.
bool Check(const std::string& AMode, const std::string& AFile, bool AHeadings, std::string& AOutput) {
    TDataItemList items;
    BuildVariableMap(items);
    std::string expected;
    for (const TMeasurementColumn& c : MeasurementColumns(items))
        expected += (expected.empty() ? "" : "|") + (AHeadings ? ColumnHeading(c) : c.Title);
    const std::string script = AFile + ".check.py";
    WriteText(script, CheckerScript);
    FILE* pipe = ::popen(("python3 '" + script + "' " + AMode + " '" + AFile + "' '" + expected + "' 2>&1").c_str(), "r");
    if (!pipe)
        return false;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        AOutput.append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int LineCount(const std::string& AText) {
    int n = 0;
    for (char c : AText)
        n += c == '\n';
    return n;
}

// A morning with production, so the values move.
constexpr const char* Morning = "timing=off,accel=600,start=10:00";

} // namespace

TEST(CliMeasurements, WatchJsonAndCsvAreReadByAScript) {
    const std::string folder = FreshFolder("watch_machine");
    struct TCase {
        const char* Format;
        const char* Mode;
        bool Headings;
        int Records;
    } cases[] = {{"--json", "json", false, 4}, {"--csv", "csv", true, 4}};
    for (const TCase& c : cases) {
        const TCliRun watch = RunCli({"--simulate", "watch", c.Format, "--count", "4"}, Morning);
        ASSERT_EQ(watch.Code, 0) << watch.Err;
        const std::string file = folder + c.Mode;
        WriteText(file, watch.Out);
        std::string output;
        EXPECT_TRUE(Check(c.Mode, file, c.Headings, output)) << output << "\n" << watch.Out;
        EXPECT_EQ(output, std::to_string(c.Records) + "\n") << watch.Out;
    }
}

TEST(CliMeasurements, RecordEndsCleanlyAndAKilledRecordingKeepsWholeRows) {
    const std::string folder = FreshFolder("record");
    // Until a duration, and until Ctrl+C: a complete file, exit code 0.
    const TCliRun timed = RunCli({"--simulate", "record", folder + "timed.csv", "--duration", "1"}, Morning);
    EXPECT_EQ(timed.Code, 0) << timed.Err;
    EXPECT_NE(timed.Err.find("rows recorded in"), std::string::npos) << timed.Err;
    std::string output;
    EXPECT_TRUE(Check("csv", folder + "timed.csv", true, output)) << output;
    EXPECT_GT(std::stoi(output.empty() ? "0" : output), 0) << ReadText(folder + "timed.csv");

    for (const int signal : {SIGINT, SIGKILL}) {
        const std::string file = folder + (signal == SIGINT ? "interrupted.csv" : "killed.csv");
        TCliProcess recording({"--simulate", "record", file}, Morning);
        // Rows reach the file while the recording runs, not only when it ends.
        const auto start = std::chrono::steady_clock::now();
        while (LineCount(ReadText(file)) < 40 && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_GE(LineCount(ReadText(file)), 40) << recording.Err();
        recording.Signal(signal);
        const TCliRun run = recording.Wait();
        if (signal == SIGINT)
            EXPECT_EQ(run.Code, 0) << run.Err;
        output.clear();
        EXPECT_TRUE(Check("csv", file, true, output)) << (signal == SIGINT ? "Ctrl+C: " : "kill -9: ") << output;
    }
}

TEST(CliMeasurements, RecordRefusesAFileItCannotWrite) {
    const TCliRun run = RunCli({"--simulate", "record", FreshFolder("record_bad") + "missing/folder/x.csv"});
    // Not the file's content but the file system: the exit code of a file that cannot be written.
    EXPECT_EQ(run.Code, 4);
    EXPECT_NE(run.Err.find("cannot write"), std::string::npos) << run.Err;
}
