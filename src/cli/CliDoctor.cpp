/*
 * Runs the connection doctor for trellion-cli. It builds the doctor's setup from the loaded
 * drivers, runs the checks while a terminal shows each step, and prints the findings as text or as
 * one JSON object.
 */
#include "CliDoctor.h"

#include <cstdio>

#include "CliRunner.h"
#include "ComThreads.h"
#include "Console.h"
#include "Doctor.h"
#include "DoctorRun.h"
#include "Folders.h"
#include "Terminal.h"

namespace {

// Builds one line: the overall result is the worst verdict, then one object per finding, each with
// its details array.
std::string DoctorJson(const std::vector<TDoctorFinding>& AFindings) {
    std::string out = "{\"result\":" + JsonString(VerdictName(WorstVerdict(AFindings))) + ",\"checks\":[";
    for (size_t i = 0; i < AFindings.size(); ++i) {
        const TDoctorFinding& f = AFindings[i];
        out += std::string(i ? "," : "") + "{\"check\":" + JsonString(f.Key) + ",\"title\":" + JsonString(f.Title) +
               ",\"result\":" + JsonString(VerdictName(f.Verdict)) + ",\"text\":" + JsonString(f.Text) +
               ",\"fix\":" + JsonString(f.Fix) + ",\"details\":[";
        for (size_t d = 0; d < f.Details.size(); ++d)
            out += (d ? "," : "") + JsonString(f.Details[d]);
        out += "]}";
    }
    return out + "]}";
}

} // namespace

int RunDoctorCommand(TCliRunner& ARunner, const TCliOptions& AOptions) {
    int code = ceOk;
    const bool opened = ARunner.Open(code);
    TPluginList& drivers = ComThreads().Drivers();
    // A driver that does not load is the doctor's first finding; anything else stops here.
    if (!opened && drivers.Count() != 0)
        return code;

    // The protocol's settings are what --protocol-settings loaded, or the defaults.
    TDoctorSetup setup = ProgramDoctorSetup(drivers, 0);
    // When no driver loaded, the path the options name is still handed over without a library, so
    // the doctor can report why it failed.
    if (drivers.Count() == 0)
        setup.Drivers.push_back({DriverLibraryPath(AOptions.DriverPath, ProgramFolder()), nullptr});

    // "\r\x1b[K" returns to the start of the line and clears it, so each step overwrites the one
    // before and the final clear leaves nothing ahead of the results.
    const bool steps = !AOptions.Quiet && StderrIsTerminal();
    const std::vector<TDoctorFinding> findings = RunDoctor(setup, [&](const std::string& AText) {
        if (steps) {
            std::fprintf(stderr, "\r\x1b[Kdoctor: %s", AText.c_str());
            std::fflush(stderr);
        }
    });
    if (steps)
        std::fputs("\r\x1b[K", stderr);
    const std::string out = AOptions.Json ? DoctorJson(findings) + "\n" : DoctorText(findings);
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    // Only a failure verdict gives ceDevice; warnings still exit with ceOk.
    return WorstVerdict(findings) == dvFailure ? ceDevice : ceOk;
}
