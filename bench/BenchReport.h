#pragma once
// Figures of the link benchmark: collected as rows, printed as one table and written as JSON.

#include <string>
#include <vector>

struct TBenchRow {
    std::string Id;      // P1..P13, or empty for a supporting figure
    std::string Measure;
    std::string Value;   // as shown
    double Number = 0;   // the figure compared with the target
    std::string Target;  // e.g. "<= 1.4"; empty: no target
    bool Met = true;
};

class TBenchReport {
public:
    void Add(TBenchRow ARow) { FRows.push_back(std::move(ARow)); }
    void Print() const;
    bool WriteJson(const std::string& AFileName) const;
    bool AllMet() const;

private:
    std::vector<TBenchRow> FRows;
};

// Helpers shared by the measurements.
double Median(std::vector<double> AValues);
double Percentile(std::vector<double> AValues, double AFraction);
std::string Fixed(double AValue, int ADecimals);
