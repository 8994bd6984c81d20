/*
 * Keeps a CSV record through a TAppendFile that writes a header and then one row per measurement
 * pass. Start and StartStandardOutput both close any running record before Begin writes the header
 * and resets the row count. Add appends rows only while the file is open, and it stops the record
 * on the first write error. HistoryText builds the same header-and-rows text from a
 * TMeasurementHistory without touching the file.
 */
#include "CsvRecorder.h"

#include <algorithm>

#include "TimeText.h"

TCsvRecorder::TCsvRecorder(std::vector<TMeasurementColumn> AColumns) : FColumns(std::move(AColumns)) {}

TCsvRecorder::~TCsvRecorder() { Stop(); }

std::string TCsvRecorder::Start(const std::string& AFileName) {
    // Closing first syncs and ends any running record before the handle is reused; if Create then
    // fails, Recording() is false and FFileName still holds the previous name.
    Stop();
    if (std::string error = FFile.Create(AFileName); !error.empty())
        return FLastError = error;
    FFileName = AFileName;
    return Begin();
}

std::string TCsvRecorder::StartStandardOutput() {
    Stop();
    FFile.UseStandardOutput();
    FFileName.clear();
    return Begin();
}

// Shared tail of both start paths: the row count restarts at zero, and a failed header write
// closes the file at once, so nothing is ever recorded without its header.
std::string TCsvRecorder::Begin() {
    FRows = 0;
    // A successful append returns empty text, which also clears any earlier error kept in
    // FLastError.
    FLastError = FFile.Append(Header());
    if (!FLastError.empty())
        FFile.Close();
    return FLastError;
}

void TCsvRecorder::Stop() {
    if (!FFile.IsOpen())
        return;
    FFile.Sync();
    FFile.Close();
}

std::string TCsvRecorder::Add(const TPass& APass) {
    // Not recording is not an error: the pass is dropped, FRows stays unchanged and empty text is
    // returned.
    if (!FFile.IsOpen())
        return {};
    if (std::string error = FFile.Append(Row(APass)); !error.empty()) {
        Stop();
        return FLastError = error;
    }
    ++FRows;
    return {};
}

std::string TCsvRecorder::Header() const {
    std::string line = "time";
    for (const TMeasurementColumn& c : FColumns)
        line += "," + ColumnHeading(c);
    return line + "\r\n";
}

std::string TCsvRecorder::Row(const TPass& APass) const {
    std::string line = IsoLocalTime(APass.Time);
    // A pass with fewer values than columns leaves the remaining fields empty but keeps every
    // comma, e.g. three columns and two values give "time,a,b,".
    for (size_t i = 0; i < FColumns.size(); ++i)
        line += "," + (i < APass.Values.size() ? PlainNumber(APass.Values[i], FColumns[i].Decimals) : std::string());
    return line + "\r\n";
}

std::string TCsvRecorder::HistoryText(const TMeasurementHistory& AHistory, double AStart, double AEnd) const {
    std::vector<double> times;
    for (int c = 0; c < AHistory.Channels(); ++c)
        AHistory.SampleTimes(c, AStart, AEnd, times);
    // Several channels can hold a value at the same instant; sorting and removing duplicates gives
    // exactly one candidate row per time, in ascending order.
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    std::string text = Header();
    TPass pass;
    for (const double t : times) {
        pass.Time = t;
        pass.Values.assign(FColumns.size(), 0.0);
        bool whole = true;
        // The loop ends at the first column without a value at t, and that time is then skipped.
        for (size_t c = 0; c < FColumns.size() && whole; ++c)
            whole = AHistory.ValueAt(static_cast<int>(c), t, 10000, pass.Values[c]);
        if (whole)
            text += Row(pass);
    }
    return text;
}

std::string TCsvRecorder::DefaultFileName(double AUnixMs) {
    // "2026-12-13T09:41:07.123+01:00" -> "20261213-094107"
    const std::string iso = IsoLocalTime(AUnixMs);
    // The fixed ISO layout puts the year at 0, month at 5, day at 8, hour at 11, minute at 14 and
    // second at 17; milliseconds and the offset are dropped.
    return "trellion-" + iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2) + "-" + iso.substr(11, 2) +
           iso.substr(14, 2) + iso.substr(17, 2) + ".csv";
}
