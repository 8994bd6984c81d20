/*
 * Holds the benchmark's rows and turns them into an aligned console table, a JSON array and an
 * all-targets-met verdict. It also provides the median, percentile and fixed-decimal helpers that
 * the measurements use to fill rows. Rows are only ever appended, so Print and WriteJson show them
 * in the order they were added.
 */
#include "BenchReport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

double Median(std::vector<double> AValues) { return Percentile(std::move(AValues), 0.5); }

double Percentile(std::vector<double> AValues, double AFraction) {
    // An empty sample gives 0 rather than indexing into an empty vector.
    if (AValues.empty())
        return 0;
    std::sort(AValues.begin(), AValues.end());
    // Nearest rank on the sorted copy: AFraction times (size - 1), rounded half up and clamped to
    // the last index. For 20 values at 0.95 this is 18.05 + 0.5, truncated to index 18; for 4
    // values at 0.5 it is 1.5 + 0.5, giving index 2.
    const size_t at = std::min(AValues.size() - 1, size_t(AFraction * double(AValues.size() - 1) + 0.5));
    return AValues[at];
}

std::string Fixed(double AValue, int ADecimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", ADecimals, AValue);
    return text;
}

void TBenchReport::Print() const {
    // Widths start at the header texts' lengths ("Measure" is 7, "Value" is 5) and grow to the
    // longest cell, so every row lines up under the header.
    size_t measureWidth = 7, valueWidth = 5;
    for (const TBenchRow& row : FRows) {
        measureWidth = std::max(measureWidth, row.Measure.size());
        valueWidth = std::max(valueWidth, row.Value.size());
    }
    std::printf("%-3s  %-*s  %-*s  %-8s  %s\n", "Id", int(measureWidth), "Measure", int(valueWidth), "Value",
                "Target", "Met");
    // A row with an empty Target leaves the Met column blank instead of printing met or MISSED.
    for (const TBenchRow& row : FRows)
        std::printf("%-3s  %-*s  %-*s  %-8s  %s\n", row.Id.c_str(), int(measureWidth), row.Measure.c_str(),
                    int(valueWidth), row.Value.c_str(), row.Target.c_str(),
                    row.Target.empty() ? "" : row.Met ? "met" : "MISSED");
    std::fflush(stdout);
}

namespace {
std::string JsonText(const std::string& AText) {
    std::string out = "\"";
    for (char c : AText) {
        // Only quotes and backslashes get a backslash in front; every other character is copied
        // unchanged.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}
} // namespace

bool TBenchReport::WriteJson(const std::string& AFileName) const {
    std::ofstream file(AFileName);
    file << "[\n";
    for (size_t i = 0; i < FRows.size(); ++i) {
        const TBenchRow& row = FRows[i];
        file << "  {\"id\": " << JsonText(row.Id) << ", \"measure\": " << JsonText(row.Measure)
             << ", \"value\": " << JsonText(row.Value) << ", \"number\": " << row.Number
             << ", \"target\": " << JsonText(row.Target) << ", \"met\": " << (row.Met ? "true" : "false") << "}"
             << (i + 1 < FRows.size() ? ",\n" : "\n");
    }
    file << "]\n";
    // The stream's state after the closing bracket reflects both a file that could not be opened
    // and any failed write.
    return bool(file);
}

bool TBenchReport::AllMet() const {
    // std::all_of over an empty range is true, so a report without rows counts as met.
    return std::all_of(FRows.begin(), FRows.end(), [](const TBenchRow& ARow) { return ARow.Met; });
}
