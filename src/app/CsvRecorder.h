#pragma once
// The measurement record: a CSV file (or the standard output) with a header row, "time" first
// and then each column's title with its unit in brackets ("PowerL1 [W]", the same in every
// language), and one row per complete pass over the measured blocks: the ISO 8601 local time of
// the pass's last reading with milliseconds and UTC offset, then every value in plain units
// with "." as decimal separator. Each row goes to the system whole in one write as soon as the
// pass completes, so a killed program loses no row it reported and never leaves half a row.
// While the connection is lost no pass completes, so the record simply has no rows for that
// time. Shared by the window and the command line. User-interface thread.

#include <string>
#include <vector>

#include "AppendFile.h"
#include "MeasurementFeed.h"
#include "MeasurementHistory.h"

class TCsvRecorder {
public:
    explicit TCsvRecorder(std::vector<TMeasurementColumn> AColumns);
    ~TCsvRecorder();
    TCsvRecorder(const TCsvRecorder&) = delete;
    TCsvRecorder& operator=(const TCsvRecorder&) = delete;

    // Creates (or empties) AFileName and writes the header; the system's reason when it cannot.
    std::string Start(const std::string& AFileName);
    // Records to the standard output.
    std::string StartStandardOutput();
    // Puts what was written on the disk and closes the file.
    void Stop();
    bool Recording() const { return FFile.IsOpen(); }
    const std::string& FileName() const { return FFileName; }
    long long Rows() const { return FRows; }

    // Writes the pass's row; on a write error the recording stops and the reason is returned
    // (also kept in LastError).
    std::string Add(const TPass& APass);
    const std::string& LastError() const { return FLastError; }

    std::string Header() const;
    std::string Row(const TPass& APass) const;

    // The record's form of what the history holds in [AStart, AEnd): the header, then a row at
    // each time a value was kept, every column with its value at that time; rows where a
    // column has no value (inside a gap) are left out.
    std::string HistoryText(const TMeasurementHistory& AHistory, double AStart, double AEnd) const;

    // "trellion-YYYYMMDD-HHMMSS.csv" in local time.
    static std::string DefaultFileName(double AUnixMs);

private:
    std::string Begin();

    std::vector<TMeasurementColumn> FColumns;
    TAppendFile FFile;
    std::string FFileName;
    std::string FLastError;
    long long FRows = 0;
};
