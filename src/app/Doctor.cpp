/*
 * Diagnoses the regulator connection by running seven checks in a fixed order, each adding one
 * TDoctorFinding with a verdict, text, optional fix and detail lines. TDoctor reads the chosen
 * driver and its settings at construction. Run then calls the checks, and before each one it asks
 * Step whether the caller has stopped and reports progress. The checks share state: the driver
 * check probes the vendor library, the device check lists converters and picks FPort, and later
 * checks read both. The connect probe fills FLink, which the latency and clock checks use
 * afterwards. The free functions rank, name and format the findings.
 */
#include "Doctor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CodePage.h"
#include "ComDriver.h"
#include "FtdiDeviceList.h"
#include "PortProbe.h"
#include "Xml.h"

namespace {

// Filters the USB converter listing and picks the device nodes that the vendor-library driver
// needs.
constexpr uint16_t FtdiVendorID = 0x0403;
// A settings root with exactly this name marks the vendor-library driver; any other root is read
// as the serial-port driver.
constexpr const char* FtdiSettingsRoot = "usb_ftdi_driver_configuration";
// Shown only as text inside the latency warning's fix; nothing here installs it.
constexpr const char* LatencyRule =
    "ACTION==\"add\", SUBSYSTEM==\"usb-serial\", DRIVER==\"ftdi_sio\", ATTR{latency_timer}=\"1\"";

std::string Format(const char* AFormat, double AValue) {
    char text[64];
    std::snprintf(text, sizeof text, AFormat, AValue);
    return text;
}

// Four lower-case hex digits with leading zeros, e.g. 0x403 gives "0403".
std::string Hex4(uint16_t AValue) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", unsigned(AValue));
    return text;
}

// Shifting 0400 right by i walks from the owner's read bit down to the others' execute bit, so
// mode 0660 gives "rw-rw----".
std::string ModeText(unsigned AMode) {
    std::string text = "---------";
    const char marks[] = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        if (AMode & (0400u >> i))
            text[size_t(i)] = marks[i];
    return text;
}

// What the chosen driver's settings say about where and how it connects.
struct TChoice {
    bool Ftdi = false;      // the FTDI driver (vendor library) rather than a serial port
    std::string Port;       // serial driver: the port named, empty for the first USB-serial port
    int DeviceIndex = 0;    // FTDI driver: position in the vendor's list
};

// The settings text is converted to UTF-8 before parsing. An empty document or any parse exception
// keeps the defaults: the serial driver with the first USB-serial port. Only the first root node
// and its "port" child are read.
TChoice ReadChoice(const std::string& AProps) {
    TChoice choice;
    TXml doc;
    try {
        doc.SetText(AnsiToUtf8(AProps));
        if (doc.Nodes().Count() == 0)
            return choice;
        TXmlNode* root = doc.Nodes().GetNode(0);
        choice.Ftdi = root->Name() == FtdiSettingsRoot;
        if (TXmlNode* port = root->Children().FindNode("port")) {
            if (choice.Ftdi)
                choice.DeviceIndex = port->AsInteger();
            else
                choice.Port = port->AsString();
        }
    } catch (const std::exception&) {
    }
    return choice;
}

class TDoctor {
public:
    // A Chosen index outside Drivers leaves FDriver null, which the driver and connect checks then
    // report as failures.
    TDoctor(const TDoctorSetup& ASetup, const TDoctorStep& AStep) : FSetup(ASetup), FStep(AStep) {
        FChoice = ReadChoice(ASetup.DriverProps);
        if (ASetup.Chosen >= 0 && ASetup.Chosen < int(ASetup.Drivers.size()))
            FDriver = ASetup.Drivers[size_t(ASetup.Chosen)].Driver;
    }

    // The order matters because each check reads state that earlier ones set; a stop at any Step
    // returns the findings gathered so far.
    std::vector<TDoctorFinding> Run() {
        if (!Step("driver plug-ins"))
            return FFindings;
        CheckDrivers();
        if (!Step("devices"))
            return FFindings;
        CheckDevices();
        if (!Step("permission"))
            return FFindings;
        CheckPermission();
        if (!Step("conflicts"))
            return FFindings;
        CheckConflicts();
        // The latency check reports the cost the connect check measures, so it is written after.
        if (!Step("latency"))
            return FFindings;
        // The latency slot is kept by index rather than reference, because the findings added
        // later can reallocate FFindings. It is placed before connect so the output keeps the
        // numbered order, and it is filled in only after the probe.
        const size_t latency = Add("latency", "Latency");
        if (!Step("connect"))
            return FFindings;
        CheckConnect();
        CheckLatency(FFindings[latency]);
        if (!Step("clock"))
            return FFindings;
        CheckClock();
        return FFindings;
    }

private:
    // False once the caller gave up.
    bool Step(const std::string& AText) {
        // Both callbacks are optional: an empty Stopped never stops the run, and an empty FStep
        // reports nothing.
        if (FSetup.Stopped && FSetup.Stopped())
            return false;
        if (FStep)
            FStep(AText);
        return true;
    }

    size_t Add(const std::string& AKey, const std::string& ATitle) {
        TDoctorFinding finding;
        finding.Key = AKey;
        finding.Title = ATitle;
        FFindings.push_back(finding);
        return FFindings.size() - 1;
    }

    // The reference stays valid only until the next Add, so each check takes exactly one finding.
    TDoctorFinding& Finding(const std::string& AKey, const std::string& ATitle) { return FFindings[Add(AKey, ATitle)]; }

    // Details are left as they are, and the default empty fix clears any fix set earlier on the
    // same finding.
    static void Set(TDoctorFinding& AFinding, TDoctorVerdict AVerdict, const std::string& AText,
                    const std::string& AFix = {}) {
        AFinding.Verdict = AVerdict;
        AFinding.Text = AText;
        AFinding.Fix = AFix;
    }

    std::string DriverName() const { return FChoice.Ftdi ? "the FTDI driver" : "the serial-port driver"; }

    // ---- 1. driver plug-ins ----
    void CheckDrivers() {
        TDoctorFinding& f = Finding("drivers", "Driver plug-ins");
        for (size_t i = 0; i < FSetup.Drivers.size(); ++i) {
            const TDoctorDriver& d = FSetup.Drivers[i];
            // A null Driver marks a plug-in that failed to load; it is still listed with its path.
            std::string line = d.Driver ? d.Driver->Description() + " loaded from " + d.Path : d.Path + " did not load";
            if (int(i) == FSetup.Chosen)
                line += " (chosen)";
            f.Details.push_back(line);
        }
        // FVendor is kept for the device and conflict checks, which list and test its devices.
        FVendor = ProbeFtdiLibrary();
        f.Details.push_back(FVendor.Loaded ? "the FTDI vendor library " + FVendor.Name + " loads"
                                           : "the FTDI vendor library " + FVendor.Name + " is missing (" +
                                                 FVendor.Error + ")");
        // The cases are tested in order: the chosen driver is missing, then the vendor driver
        // lacks its library, and otherwise the result is ok with a note when the library is absent
        // but unused.
        if (!FDriver) {
            const std::string path = FSetup.Chosen >= 0 && FSetup.Chosen < int(FSetup.Drivers.size())
                                         ? FSetup.Drivers[size_t(FSetup.Chosen)].Path
                                         : std::string("no driver");
            Set(f, dvFailure, "the chosen driver " + path + " did not load",
                "reinstall the program, or name a driver plug-in that exists");
        } else if (FChoice.Ftdi && !FVendor.Loaded) {
            Set(f, dvFailure,
                "the FTDI vendor library " + FVendor.Name + " is missing, so the FTDI driver cannot reach the converter",
                "install the D2XX library from the chip vendor, or choose the serial-port driver");
        } else {
            Set(f, dvOk,
                FDriver->Description() + " loads" +
                    (FChoice.Ftdi ? "; the FTDI vendor library loads"
                                  : (FVendor.Loaded ? "" : "; the FTDI vendor library is missing, which only the FTDI driver needs")));
        }
    }

    // ---- 2. devices ----
    void CheckDevices() {
        TDoctorFinding& f = Finding("devices", "Devices");
        // FConverters is kept for the permission, conflict and latency checks.
        FConverters = ListUsbConverters(FtdiVendorID);
        for (size_t i = 0; i < FVendor.Devices.size(); ++i) {
            const TFtdiListedDevice& d = FVendor.Devices[i];
            f.Details.push_back("FTDI device " + std::to_string(i) + ": " + d.Description + ", serial " + d.SerialNumber +
                                (d.Opened ? " (open)" : ""));
        }
        for (const TUsbConverter& c : FConverters)
            f.Details.push_back((c.Port.empty() ? "USB " + c.UsbName + " (no port)" : c.Port) + ": USB " +
                                Hex4(c.VendorID) + ":" + Hex4(c.ProductID) +
                                (c.SerialNumber.empty() ? "" : ", serial " + c.SerialNumber) + ", kernel driver " +
                                (c.KernelDriver.empty() ? "none" : c.KernelDriver));
        // The vendor-library driver is judged by the vendor's list alone, and FPort stays empty so
        // the port-based checks that follow skip it.
        if (FChoice.Ftdi) {
            if (!FVendor.Loaded) {
                Set(f, dvFailure, "no FTDI devices can be listed without the vendor library");
            } else if (FVendor.Devices.empty()) {
                Set(f, dvFailure, "the FTDI vendor library lists no device",
                    "plug the cable in; a converter with a /dev/ttyUSB port is held by the kernel (see conflicts)");
            } else if (FChoice.DeviceIndex < 0 || FChoice.DeviceIndex >= int(FVendor.Devices.size())) {
                Set(f, dvFailure,
                    "the settings name FTDI device " + std::to_string(FChoice.DeviceIndex) + ", but only " +
                        std::to_string(FVendor.Devices.size()) + " are listed",
                    "choose one of the listed devices in the connection settings");
            } else {
                const TFtdiListedDevice& d = FVendor.Devices[size_t(FChoice.DeviceIndex)];
                Set(f, dvOk, "FTDI device " + std::to_string(FChoice.DeviceIndex) + ": " + d.Description + ", serial " +
                                 d.SerialNumber);
            }
            return;
        }
        // The serial driver uses the port named in the settings, otherwise the first listed
        // converter that has a port.
        FPort = FChoice.Port;
        if (FPort.empty()) {
            for (const TUsbConverter& c : FConverters)
                if (!c.Port.empty()) {
                    FPort = c.Port;
                    break;
                }
            if (FPort.empty()) {
                Set(f, dvFailure, "no USB-serial port found and none named in the settings",
                    "plug the cable in, or name the port in the connection settings");
                return;
            }
        }
        if (!CheckPortAccess(FPort).Exists) {
            Set(f, dvFailure, FPort + " does not exist", "plug the cable in, or choose the port the regulator is on");
            // Clearing FPort makes the permission, conflict and latency checks treat this as
            // having no port.
            FPort.clear();
            return;
        }
        TUsbConverter c;
        // FindUsbConverter fills c only when the port belongs to a listed converter; otherwise the
        // port is accepted as a plain serial port.
        Set(f, dvOk, FindUsbConverter(FConverters, FPort, c)
                         ? FPort + ": USB " + Hex4(c.VendorID) + ":" + Hex4(c.ProductID) +
                               (c.SerialNumber.empty() ? "" : ", serial " + c.SerialNumber)
                         : FPort + " (not a USB converter)");
    }

    // ---- 3. permission ----
    void CheckPermission() {
        TDoctorFinding& f = Finding("permission", "Permission");
        std::vector<std::string> paths;
        // The vendor driver opens the USB device nodes of its converters, while the serial driver
        // opens the port itself.
        if (FChoice.Ftdi) {
            for (const TUsbConverter& c : FConverters)
                if (c.VendorID == FtdiVendorID && !c.DeviceNode.empty())
                    paths.push_back(c.DeviceNode);
        } else if (!FPort.empty()) {
            paths.push_back(FPort);
        }
        if (paths.empty()) {
            Set(f, dvOk, "nothing to check: no port or USB device node to open");
            return;
        }
        const std::string user = CurrentUserName();
        std::string opened;
        for (const std::string& path : paths) {
            const TPortAccess a = CheckPortAccess(path);
            // Paths that are missing or can be opened only add a detail; the first existing one is
            // remembered for the ok text.
            if (!a.Exists || a.Accessible) {
                f.Details.push_back(path + ": " + (a.Exists ? "may be opened" : a.Error));
                if (a.Exists && opened.empty())
                    opened = path;
                continue;
            }
            // The first path that exists but cannot be opened decides the failure, and the
            // remaining paths are not examined.
            const std::string owner = path + " (" + ModeText(a.Mode) + ", " + a.OwnerUser + ":" + a.OwnerGroup + ")";
            // A group that grants access but joined after this login needs a new login. A group
            // the user is not in needs usermod. A group without access needs a udev rule.
            if (a.GroupGrantsAccess && a.GroupAfterLogin && !a.UserInGroup) {
                Set(f, dvFailure, user + " was added to the group " + a.OwnerGroup + " that owns " + owner +
                                      ", but this login started before that",
                    "log out and in again (a new login is needed)");
            } else if (a.GroupGrantsAccess) {
                Set(f, dvFailure, user + " may not open " + owner + ": it belongs to the group " + a.OwnerGroup,
                    "sudo usermod -aG " + a.OwnerGroup + " " + user + ", then log out and in again (a new login is needed)");
            } else {
                Set(f, dvFailure, user + " may not open " + owner + ", and its group may not either",
                    "a udev rule that gives the port to a group you are in, e.g. MODE=\"0660\", GROUP=\"dialout\"");
            }
            return;
        }
        // If no path exists the result is still ok, naming the first path; an empty user name
        // reads "this user".
        if (opened.empty())
            Set(f, dvOk, "nothing to check: " + paths.front() + " does not exist");
        else
            Set(f, dvOk, (user.empty() ? std::string("this user") : user) + " may open " + opened);
    }

    // ---- 4. conflicts ----
    void CheckConflicts() {
        TDoctorFinding& f = Finding("conflicts", "Conflicts");
        if (FChoice.Ftdi) {
            // The first vendor converter bound to a kernel driver fails the check, since the
            // vendor library cannot claim it while the kernel holds it.
            for (const TUsbConverter& c : FConverters)
                if (c.VendorID == FtdiVendorID && !c.KernelDriver.empty()) {
                    Set(f, dvFailure,
                        "the kernel's " + c.KernelDriver + " driver holds the converter" +
                            (c.Port.empty() ? "" : " (" + c.Port + ")") + " that the FTDI driver needs",
                        "sudo rmmod " + c.KernelDriver + " usbserial (until the next plug-in), or choose the serial-port driver");
                    return;
                }
        }
        std::vector<std::string> paths;
        if (!FPort.empty())
            paths.push_back(FPort);
        if (FChoice.Ftdi)
            for (const TUsbConverter& c : FConverters)
                if (c.VendorID == FtdiVendorID && !c.DeviceNode.empty())
                    paths.push_back(c.DeviceNode);
        // The first process found holding any path fails the check and ends it.
        for (const std::string& path : paths)
            for (const TPortHolder& h : PortHolders(path)) {
                Set(f, dvFailure,
                    path + " is held open by " + h.Name + " (process " + std::to_string(h.ProcessID) + ")",
                    "close " + h.Name + " (or: kill " + std::to_string(h.ProcessID) + ")");
                return;
            }
        // The vendor list's own open flag for the chosen device catches holders that the process
        // scan does not report.
        if (FChoice.Ftdi && FChoice.DeviceIndex >= 0 && FChoice.DeviceIndex < int(FVendor.Devices.size()) &&
            FVendor.Devices[size_t(FChoice.DeviceIndex)].Opened) {
            Set(f, dvFailure, "another program has the FTDI device open", "close the other program");
            return;
        }
        Set(f, dvOk, "no other driver or program holds the " + std::string(FChoice.Ftdi ? "converter" : "port"));
    }

    // ---- 5. latency ----
    void CheckLatency(TDoctorFinding& AFinding) {
        TUsbConverter c;
        // The cases run in order: vendor driver, no converter behind the port, no timer
        // (negative), timer within the limit. Only a timer above the limit warns.
        if (FChoice.Ftdi) {
            Set(AFinding, dvOk, "the FTDI driver sets the converter's latency timer itself");
            return;
        }
        if (FPort.empty() || !FindUsbConverter(FConverters, FPort, c)) {
            Set(AFinding, dvOk, "not a USB converter: nothing to set");
            return;
        }
        if (c.LatencyTimerMs < 0) {
            Set(AFinding, dvOk, "the converter has no latency timer");
            return;
        }
        const std::string timer = "latency timer " + std::to_string(c.LatencyTimerMs) + " ms";
        if (c.LatencyTimerMs <= FSetup.LatencyLimitMs) {
            Set(AFinding, dvOk, timer);
            return;
        }
        std::string cost = "each short reply waits up to " + std::to_string(c.LatencyTimerMs) + " ms for it";
        // With a completed probe the cost is measured as the median round trip minus the line
        // time, floored at 0: median 9.5 ms and line time 2 ms give 7.5 ms.
        if (FLink.Answered && FLink.Exchanges.RoundTripSamples > 0) {
            const double extra = std::max(0.0, FLink.Exchanges.RoundTripMedianMs - FLink.WireMsPerExchange);
            cost = "measured cost " + Format("%.1f", extra) + " ms per exchange (median " +
                   Format("%.1f", FLink.Exchanges.RoundTripMedianMs) + " ms against " +
                   std::to_string(FLink.WireMsPerExchange) + " ms of line time)";
        }
        Set(AFinding, dvWarning, timer + ": " + cost,
            "a udev rule, e.g. /etc/udev/rules.d/99-gravon-ftdi.rules: " + std::string(LatencyRule) +
                "; then sudo udevadm control --reload and plug the cable in again");
    }

    // ---- 6. connect ----
    static std::string SettingText(const TLinkSetting& ASetting) {
        // A Baud of 0 stands for the driver's own speed rather than a number.
        return (ASetting.Baud ? std::to_string(ASetting.Baud) + " Bd" : std::string("the driver's speed")) + " with " +
               CheckName(ASetting.Check);
    }

    void CheckConnect() {
        TDoctorFinding& f = Finding("connect", "Connect");
        if (!FDriver) {
            Set(f, dvFailure, "not tried: the driver did not load");
            return;
        }
        // The probe gets the step and stop callbacks so it can report progress and give up; its
        // result in FLink also feeds the latency and clock checks.
        FLink = ProbeLink(*FDriver, FSetup.DriverProps, FSetup.ProtocolProps, FSetup.Exchanges, FStep, FSetup.Stopped);
        for (const TLinkSetting& s : FLink.Tried)
            f.Details.push_back("tried " + SettingText(s));
        if (!FLink.Opened) {
            Set(f, dvFailure, DriverName() + " cannot open " + (FLink.OpenError.empty() ? "the device" : FLink.OpenError),
                "see the checks above");
            return;
        }
        if (!FLink.Answered) {
            Set(f, dvFailure, "no answer at any speed with any check",
                "check the cable and that the regulator is powered; its address width and message size must match too");
            return;
        }
        const TLinkSnapshot& x = FLink.Exchanges;
        // Failures as a percentage of the measured exchanges, 0 when none were measured: 3
        // failures in 150 exchanges show "2 %".
        const double rate = FLink.Measured ? 100.0 * double(x.FailuresTotal) / FLink.Measured : 0;
        const std::string firmware = "firmware type " + FLink.FirmwareType + ", version " + FLink.FirmwareVersion;
        f.Details.push_back(firmware);
        f.Details.push_back(std::to_string(FLink.Measured) + " exchanges: median " +
                            Format("%.1f", x.RoundTripMedianMs) + " ms, 95th percentile " +
                            Format("%.1f", x.RoundTripP95Ms) + " ms, " + std::to_string(x.FailuresTotal) + " failed (" +
                            Format("%.0f", rate) + " %)");
        const std::string found = "answers at " + SettingText(FLink.Found);
        // An answer at other settings is a failure, and the fix names the speed, the check or both
        // joined with ", and ".
        if (!(FLink.Found == FLink.Configured)) {
            std::string fix;
            if (FLink.Found.Baud != FLink.Configured.Baud)
                fix = "set the speed to " + std::to_string(FLink.Found.Baud) + " Bd in the connection settings";
            if (FLink.Found.Check != FLink.Configured.Check)
                fix += std::string(fix.empty() ? "" : ", and ") + "set the check to " + CheckName(FLink.Found.Check) +
                       " in the protocol settings";
            Set(f, dvFailure, found + "; your settings say " + SettingText(FLink.Configured), fix);
            return;
        }
        const std::string text = found + "; " + firmware + "; " +
                                 Format("%.1f", x.RoundTripMedianMs) + " ms per exchange, " + Format("%.0f", rate) +
                                 " % failed";
        // Any failed exchange turns an otherwise matching link into a warning.
        if (x.FailuresTotal > 0)
            Set(f, dvWarning, text, "check the cable and its connections; keep it away from the loads' power wiring");
        else
            Set(f, dvOk, text);
    }

    // ---- 7. clock ----
    void CheckClock() {
        TDoctorFinding& f = Finding("clock", "Clock");
        // Clock problems only warn; they never fail the run.
        if (!FLink.Answered) {
            Set(f, dvWarning, "not read: the regulator did not answer");
            return;
        }
        if (!FLink.ClockRead) {
            Set(f, dvWarning, "the regulator's clock could not be read");
            return;
        }
        const double off = FLink.ClockOffsetS;
        const std::string text = "regulator " + FLink.RegulatorTime + ", computer " + FLink.ComputerTime;
        // The limit applies in both directions. A positive offset means the regulator is ahead, so
        // -75 s with a limit of 60 warns "75 s behind".
        if (std::fabs(off) <= FSetup.ClockLimitS) {
            Set(f, dvOk, text);
            return;
        }
        Set(f, dvWarning,
            "the regulator's clock is " + Format("%.0f", std::fabs(off)) + " s " + (off > 0 ? "ahead" : "behind") +
                " (" + text + ")",
            "set it from the computer with the next configuration write (clock synchronisation in the configuration)");
    }

    // Both are references, so the setup and step must outlive the doctor; RunDoctor keeps them
    // alive by using a temporary within its call.
    const TDoctorSetup& FSetup;
    const TDoctorStep& FStep;
    TChoice FChoice;
    TComDriver* FDriver = nullptr;
    TFtdiLibraryState FVendor;
    std::vector<TUsbConverter> FConverters;
    std::string FPort;
    TLinkProbeResult FLink;
    std::vector<TDoctorFinding> FFindings;
};

} // namespace

// std::max over the enum values keeps the highest one; an empty list gives dvOk.
TDoctorVerdict WorstVerdict(const std::vector<TDoctorFinding>& AFindings) {
    TDoctorVerdict worst = dvOk;
    for (const TDoctorFinding& f : AFindings)
        worst = std::max(worst, f.Verdict);
    return worst;
}

// Any value outside warning and failure prints as "ok".
const char* VerdictName(TDoctorVerdict AVerdict) {
    switch (AVerdict) {
    case dvWarning:
        return "warning";
    case dvFailure:
        return "failure";
    default:
        return "ok";
    }
}

std::vector<TDoctorFinding> RunDoctor(const TDoctorSetup& ASetup, const TDoctorStep& AStep) {
    return TDoctor(ASetup, AStep).Run();
}

// Findings are numbered from 1, and each heading line is followed by its fix, then its details,
// all indented.
std::string DoctorText(const std::vector<TDoctorFinding>& AFindings) {
    std::string out;
    int number = 0;
    for (const TDoctorFinding& f : AFindings) {
        out += std::to_string(++number) + ". " + f.Title + ": " + VerdictName(f.Verdict) + " - " + f.Text + "\n";
        if (!f.Fix.empty())
            out += "   fix: " + f.Fix + "\n";
        for (const std::string& d : f.Details)
            out += "   - " + d + "\n";
    }
    return out;
}
