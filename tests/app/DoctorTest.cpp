// The connection doctor against what can be set up here: the simulated regulator on a
// pseudo-terminal (other speed, other check, faults, silence, a clock off), the FTDI driver over
// the D2XX stand-in, a fake sysfs tree with latency timers and bound drivers, a port held by
// another process and a port this user may not open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "ComDriver.h"
#include "Doctor.h"
#include "DoctorRun.h"
#include "ProtoLumen.h"
#include "SimFtdiControl.h"
#include "SimOptions.h"
#include "SimRegulatorDevice.h"
#include "platform/FakeSysfs.h"
#include "drivers/serial/PtyRegulator.h"

namespace {

// Find returns the finding with the given key. When there is none, it records a test failure and
// returns a static empty finding, so the caller can still read its fields.
const TDoctorFinding& Find(const std::vector<TDoctorFinding>& AFindings, const std::string& AKey) {
    static const TDoctorFinding none;
    for (const TDoctorFinding& f : AFindings)
        if (f.Key == AKey)
            return f;
    ADD_FAILURE() << "no finding " << AKey;
    return none;
}

bool StartsWith(const std::string& AText, const std::string& APrefix) { return AText.rfind(APrefix, 0) == 0; }
bool Contains(const std::string& AText, const std::string& APart) { return AText.find(APart) != std::string::npos; }

// The local time of day AShiftS seconds from now, as the simulator's start option takes it.
std::string StartOption(int AShiftS) {
    // The time is local with unpadded fields, for example start=9:5:3.
    const std::time_t at = std::time(nullptr) + AShiftS;
    std::tm local{};
    localtime_r(&at, &local);
    return "start=" + std::to_string(local.tm_hour) + ":" + std::to_string(local.tm_min) + ":" +
           std::to_string(local.tm_sec);
}

// A pseudo-terminal nobody answers on.
struct TSilentPort {
    TSilentPort() {
        // The master side stays open in this process and is never read, so anything sent to the
        // terminal goes unanswered; Path stays empty if any step fails, which callers assert
        // against.
        Master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (Master >= 0 && ::grantpt(Master) == 0 && ::unlockpt(Master) == 0)
            Path = ::ptsname(Master);
    }
    ~TSilentPort() { ::close(Master); }
    int Master = -1;
    std::string Path;
};

// ABaudIndex is the driver's speed index, not a rate; Baud19200 below passes 7.
std::string SerialProps(const std::string& APort, int ABaudIndex) {
    // Short receive timeouts: the scan waits for silence many times.
    return "<serial_port_driver_configuration><port>" + APort + "</port><baud_rate>" + std::to_string(ABaudIndex) +
           "</baud_rate><read_timeout>150</read_timeout></serial_port_driver_configuration>";
}

std::string ProtocolProps(TComProtoLumenCRCType ACheck) {
    // Builds a protocol with the given check and saves its settings as the text the doctor takes.
    TComProtoLumen protocol(true);
    protocol.SetCRCType(ACheck);
    std::string props;
    protocol.PropSave(props);
    return props;
}

// The serial driver's speed index that the expected texts read as 19200 Bd.
constexpr int Baud19200 = 7;

class Doctor : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test loads the serial driver plugin from SERIALDRV_PATH; the remaining steps need
        // it loaded.
        FSerial = CreatePlugin<TComDriver>(SERIALDRV_PATH);
        ASSERT_TRUE(FSerial->Loaded());
    }

    TDoctorSetup SerialSetup(const std::string& APort, TComProtoLumenCRCType ACheck = crc16Type1) {
        TDoctorSetup setup;
        setup.Drivers = {{SERIALDRV_PATH, FSerial.get()}};
        setup.DriverProps = SerialProps(APort, Baud19200);
        setup.ProtocolProps = ProtocolProps(ACheck);
        // Exchanges is 20 here; the port-holder test lowers it to 0 because only the conflicts
        // finding matters there.
        setup.Exchanges = 20;
        return setup;
    }

    std::unique_ptr<TComDriver> FSerial;
};

TEST_F(Doctor, FindsAndNamesTheRegulatorsSettingsOverASerialPort) {
    const struct {
        const char* Name;
        std::string Options; // empty: nothing answers
        int LatencyMs;       // the converter's timer in the fake sysfs
        TDoctorVerdict Connect;
        std::string Text;    // the connect finding starts so
        std::string Fix;     // and its fix contains this
        TDoctorVerdict Latency;
        TDoctorVerdict Clock;
    } cases[] = {
        {"as configured", "baud=19200," + StartOption(0), 1, dvOk,
         "answers at 19200 Bd with CRC-16 type 1; firmware type NB, version N 1.6; ", "", dvOk, dvOk},
        {"a faster regulator", "baud=115200," + StartOption(0), 16, dvFailure,
         "answers at 115200 Bd with CRC-16 type 1; your settings say 19200 Bd with CRC-16 type 1",
         "set the speed to 115200 Bd in the connection settings", dvWarning, dvOk},
        {"another check", "baud=19200,check=sum," + StartOption(0), 1, dvFailure,
         "answers at 19200 Bd with byte sum; your settings say 19200 Bd with CRC-16 type 1",
         "set the check to byte sum in the protocol settings", dvOk, dvOk},
        {"a faulty line, a clock two hours ahead", "baud=19200,drop=0.2,seed=3," + StartOption(7200), 1, dvWarning,
         "answers at 19200 Bd with CRC-16 type 1; firmware type NB, version N 1.6; ", "check the cable", dvOk, dvWarning},
        {"silence", "", 1, dvFailure, "no answer at any speed with any check", "regulator is powered", dvOk,
         dvWarning},
    };
    // Each case sets up either a simulated regulator with its options or a silent terminal, then a
    // fake sysfs that makes the terminal look like a USB converter with the case's latency timer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TPtyRegulator> regulator;
        std::unique_ptr<TSilentPort> silent;
        std::string port;
        if (c.Options.empty()) {
            silent = std::make_unique<TSilentPort>();
            port = silent->Path;
        } else {
            regulator = std::make_unique<TPtyRegulator>(c.Options, false);
            port = regulator->Path();
        }
        ASSERT_FALSE(port.empty());
        // The terminal posing as an FTDI converter with its latency timer.
        TFakeSysfs sysfs;
        sysfs.AddUsbDevice("1-1", 0x0403, 0x6001, "SIMREG1", 4);
        sysfs.AddTty("1-1", std::filesystem::path(port).filename().string(), "ftdi_sio", c.LatencyMs);

        // RunDoctor returns seven findings in a fixed order; the first four must pass in every
        // case, because the port and sysfs are set up the same way each time.
        const auto findings = RunDoctor(SerialSetup(port));
        ASSERT_EQ(findings.size(), 7u);
        const char* order[] = {"drivers", "devices", "permission", "conflicts", "latency", "connect", "clock"};
        for (size_t i = 0; i < findings.size(); ++i)
            EXPECT_EQ(findings[i].Key, order[i]);
        for (const char* key : {"drivers", "devices", "permission", "conflicts"})
            EXPECT_EQ(Find(findings, key).Verdict, dvOk) << key << ": " << Find(findings, key).Text;

        const TDoctorFinding& connect = Find(findings, "connect");
        EXPECT_EQ(connect.Verdict, c.Connect) << connect.Text;
        EXPECT_TRUE(StartsWith(connect.Text, c.Text)) << connect.Text;
        EXPECT_TRUE(Contains(connect.Fix, c.Fix)) << connect.Fix;
        const TDoctorFinding& latency = Find(findings, "latency");
        EXPECT_EQ(latency.Verdict, c.Latency) << latency.Text;
        // A 16 ms latency timer warns, and the fix sets the timer to 1 through a udev attribute.
        if (c.Latency == dvWarning) {
            EXPECT_TRUE(StartsWith(latency.Text, "latency timer 16 ms: measured cost ")) << latency.Text;
            EXPECT_TRUE(Contains(latency.Fix, "ATTR{latency_timer}=\"1\"")) << latency.Fix;
        }
        const TDoctorFinding& clock = Find(findings, "clock");
        EXPECT_EQ(clock.Verdict, c.Clock) << clock.Text;
        // The clock text is checked only when the connection worked; silence still gives a clock
        // warning, while a start 7200 s ahead gives a text beginning with 7.
        if (c.Clock == dvWarning && c.Connect != dvFailure) {
            EXPECT_TRUE(StartsWith(clock.Text, "the regulator's clock is 7")) << clock.Text; // about 7200 s
            EXPECT_TRUE(Contains(clock.Text, " s ahead (regulator ")) << clock.Text;
        }
        // DoctorText turns the findings into one report; only that it is not empty is checked.
        EXPECT_FALSE(DoctorText(findings).empty());
    }
}

TEST_F(Doctor, NamesTheProcessHoldingThePort) {
    TSilentPort port;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    // The child names itself portholder, which the finding must quote, and opens the terminal's
    // slave side; the byte on the pipe tells the parent the port is held.
    if (holder == 0) {
        ::prctl(PR_SET_NAME, "portholder");
        ::close(port.Master); // a program on the port, not its far end
        ::open(port.Path.c_str(), O_RDWR | O_NOCTTY);
        ::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char c;
    // Waiting for that byte makes sure the port is open before the doctor looks for holders.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    TDoctorSetup setup = SerialSetup(port.Path);
    // No exchanges are needed, since only the conflicts finding is checked.
    setup.Exchanges = 0;
    const auto findings = RunDoctor(setup);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The holder is killed and reaped right after the run, before any expectation; its process
    // number appears in both the text and the fix.
    const TDoctorFinding& conflicts = Find(findings, "conflicts");
    EXPECT_EQ(conflicts.Verdict, dvFailure);
    EXPECT_EQ(conflicts.Text, port.Path + " is held open by portholder (process " + std::to_string(holder) + ")");
    EXPECT_EQ(conflicts.Fix, "close portholder (or: kill " + std::to_string(holder) + ")");
}

TEST_F(Doctor, TellsWhichGroupToJoinWhenThePortIsNotOurs) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing a terminal's owner and dropping to another user needs root";
    const group* dialout = ::getgrnam("dialout");
    ASSERT_NE(dialout, nullptr);
    const struct {
        mode_t Mode;
        std::string Text;
        std::string Fix;
    } cases[] = {
        {0660, "nobody may not open PORT (rw-rw----, root:dialout): it belongs to the group dialout",
         "sudo usermod -aG dialout nobody, then log out and in again (a new login is needed)"},
        {0600, "nobody may not open PORT (rw-------, root:dialout), and its group may not either",
         "a udev rule that gives the port to a group you are in"},
    };
    for (const auto& c : cases) {
        TSilentPort port;
        // The terminal is given to root and the dialout group with the case's mode: 0660 lets the
        // group open it, 0600 does not.
        ASSERT_EQ(::chown(port.Path.c_str(), 0, dialout->gr_gid), 0);
        ASSERT_EQ(::chmod(port.Path.c_str(), c.Mode), 0);
        TDoctorSetup setup = SerialSetup(port.Path);
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t child = ::fork();
        // The child drops every supplementary group and switches to group and user 65534, the user
        // the expected texts call nobody; if any step fails it exits with 100, and the parent's
        // status check fails.
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(100);
            const auto findings = RunDoctor(setup);
            const TDoctorFinding& f = Find(findings, "permission");
            // Sends back the permission verdict, text and fix and then the connect verdict, one
            // per line, for the parent to match.
            const std::string text = std::string(VerdictName(f.Verdict)) + "\n" + f.Text + "\n" + f.Fix + "\n" +
                                     VerdictName(Find(findings, "connect").Verdict);
            ::write(out[1], text.data(), text.size());
            ::_exit(0);
        }
        ::close(out[1]);
        std::string got;
        char buffer[512];
        // The parent has closed its write end, so read returns 0 once the child exits and the loop
        // ends.
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            got.append(buffer, size_t(n));
        ::close(out[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::string text = c.Text;
        // The expected text names the port by its real path, put in place of PORT.
        text.replace(text.find("PORT"), 4, port.Path);
        // The verdict name is the first line, so failure followed by the text marks a failed
        // permission finding.
        EXPECT_TRUE(Contains(got, "failure\n" + text + "\n")) << got;
        EXPECT_TRUE(Contains(got, c.Fix)) << got;
        EXPECT_TRUE(Contains(got, "\nfailure")) << got; // and the connection fails as well
    }
}

TEST_F(Doctor, FtdiDriverMeetsTheKernelsDriverAndAFasterRegulatorWithoutWriting) {
    TSimOptions options;
    std::string error;
    // The simulated regulator answers at 115200 Bd with timing off, while the driver settings
    // below still ask for speed index 7.
    ASSERT_TRUE(SimParseOptions("timing=off,baud=115200", options, error)) << error;
    SimFtdi_Reset();
    SimFtdi_AddDevice(std::make_shared<TSimRegulatorDevice>(options, 0));
    auto ferrolink = CreatePlugin<TComDriver>(FERROLINK_PATH);
    ASSERT_TRUE(ferrolink->Loaded());
    TFakeSysfs sysfs;
    sysfs.AddUsbDevice("1-1", 0x0403, 0x6001, "SIMREG1", 4);
    // The converter's interface is bound to the kernel's ftdi_sio driver, which the conflicts
    // finding must report.
    sysfs.BindInterface("1-1", "ftdi_sio");
    sysfs.AddTty("1-1", "ttyUSB0", "ftdi_sio", 16);

    TDoctorSetup setup;
    // The second driver has no plugin and shows up only as not loaded in the drivers details.
    setup.Drivers = {{FERROLINK_PATH, ferrolink.get()}, {"/nowhere/libother.so", nullptr}};
    setup.DriverProps = "<usb_ftdi_driver_configuration><port>0</port><baud_rate>7</baud_rate>"
                        "</usb_ftdi_driver_configuration>";
    // Calls are cleared right before the run, so the count below covers only the doctor's own
    // traffic.
    SimFtdi_ClearCalls();
    const auto findings = RunDoctor(setup);

    const TDoctorFinding& drivers = Find(findings, "drivers");
    EXPECT_EQ(drivers.Verdict, dvOk) << drivers.Text;
    ASSERT_EQ(drivers.Details.size(), 3u);
    EXPECT_TRUE(Contains(drivers.Details[0], " loaded from " + std::string(FERROLINK_PATH) + " (chosen)"));
    EXPECT_EQ(drivers.Details[1], "/nowhere/libother.so did not load");
    EXPECT_EQ(drivers.Details[2], "the FTDI vendor library libftd2xx.so loads");
    const TDoctorFinding& devices = Find(findings, "devices");
    EXPECT_EQ(devices.Verdict, dvOk);
    EXPECT_TRUE(StartsWith(devices.Text, "FTDI device 0: ")) << devices.Text;
    EXPECT_TRUE(Contains(devices.Text, "serial SIMREG1")) << devices.Text;
    const TDoctorFinding& conflicts = Find(findings, "conflicts");
    EXPECT_EQ(conflicts.Verdict, dvFailure);
    EXPECT_EQ(conflicts.Text, "the kernel's ftdi_sio driver holds the converter (/dev/ttyUSB0) that the FTDI driver needs");
    EXPECT_TRUE(StartsWith(conflicts.Fix, "sudo rmmod ftdi_sio usbserial")) << conflicts.Fix;
    const TDoctorFinding& connect = Find(findings, "connect");
    // The connect check finds the faster regulator's speed just as it does over the serial port.
    EXPECT_EQ(connect.Text, "answers at 115200 Bd with CRC-16 type 1; your settings say 19200 Bd with CRC-16 type 1");

    // Everything it sent was a read request.
    int writes = 0;
    // The first byte of each FT_Write must be 0xF1, and the doctor must send more writes than the
    // setup's exchange count.
    for (const TSimCall& call : SimFtdi_Calls()) {
        if (call.Name != "FT_Write")
            continue;
        ++writes;
        ASSERT_FALSE(call.Data.empty());
        EXPECT_EQ(call.Data[0], 0xF1);
    }
    EXPECT_GT(writes, setup.Exchanges);
}

// What a window uses: the doctor on its own thread, its steps and findings polled, one run at a time.
TEST_F(Doctor, RunsOnItsOwnThreadForAWindow) {
    TPtyRegulator regulator("baud=19200," + StartOption(0), false);
    // TDoctorRun runs the doctor on its own thread; Revision counts each change a window would
    // poll for.
    TDoctorRun run;
    EXPECT_TRUE(run.Findings().empty());
    const uint64_t before = run.Revision();
    ASSERT_TRUE(run.Start(SerialSetup(regulator.Path())));
    // A second Start is refused while the first run is still going.
    EXPECT_FALSE(run.Start(SerialSetup(regulator.Path()))) << "one run at a time";
    // Polling Running is how a caller learns that the run has ended.
    while (run.Running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Seven checks each raise the revision and the end raises it once more, so it rises by more
    // than seven.
    EXPECT_GT(run.Revision(), before + 7) << "a step for every check, and the end";
    const auto findings = run.Findings();
    ASSERT_EQ(findings.size(), 7u);
    EXPECT_EQ(Find(findings, "connect").Verdict, dvOk) << Find(findings, "connect").Text;
    // Step is empty once the run has ended.
    EXPECT_TRUE(run.Step().empty());
    // Another run starts after the first, from nothing.
    ASSERT_TRUE(run.Start(SerialSetup("/nowhere/tty")));
    // Findings are cleared as soon as a new run starts.
    EXPECT_TRUE(run.Findings().empty());
    while (run.Running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A port that does not exist fails the connection.
    EXPECT_EQ(Find(run.Findings(), "connect").Verdict, dvFailure);

    // Given up on a port where nothing answers (every speed and check would be tried), it ends
    // early with what it found so far.
    TSilentPort silent;
    ASSERT_TRUE(run.Start(SerialSetup(silent.Path)));
    // Waits until the step text starts with trying, which the connect scan shows, then asks the
    // run to stop.
    while (run.Step().rfind("trying", 0) != 0 && run.Running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    run.Stop();
    while (run.Running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Stopped tells a stopped run apart from one that finished.
    EXPECT_TRUE(run.Stopped());
    const auto partial = run.Findings();
    EXPECT_LT(partial.size(), 7u) << "the clock check never ran";
    const size_t tried = Find(partial, "connect").Details.size();
    // The connect finding lists the settings tried so far: at least one and fewer than eight.
    EXPECT_TRUE(tried >= 1 && tried < 8) << tried << " settings tried";
}

TEST_F(Doctor, ADriverThatDoesNotLoadIsTheFirstFinding) {
    TDoctorSetup setup;
    // A null plugin pointer is how a driver that did not load is given.
    setup.Drivers = {{"/nowhere/libferrolink.so", nullptr}};
    setup.DriverProps = "<usb_ftdi_driver_configuration/>";
    const auto findings = RunDoctor(setup);
    // That failure is reported first, the connect check is skipped with a reason, and WorstVerdict
    // picks the failure across all findings.
    EXPECT_EQ(findings[0].Verdict, dvFailure);
    EXPECT_EQ(findings[0].Text, "the chosen driver /nowhere/libferrolink.so did not load");
    EXPECT_EQ(Find(findings, "connect").Text, "not tried: the driver did not load");
    EXPECT_EQ(WorstVerdict(findings), dvFailure);
}

} // namespace
