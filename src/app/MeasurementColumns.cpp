/*
 * Derives export columns from a data item list and formats numbers for them. Only value items are
 * taken, skipping the firmware type, firmware version and time indices. Each column keeps its
 * factor and offset already multiplied by the item's scale, and a decimal count from the size of
 * one raw step.
 */
#include "MeasurementColumns.h"

#include <algorithm>
#include <cmath>
#include <charconv>

#include "DataItemList.h"
#include "VariableMap.h"

std::vector<TMeasurementColumn> MeasurementColumns(const TDataItemList& AItems) {
    std::vector<TMeasurementColumn> columns;
    for (int i = 0; i < AItems.Count(); ++i) {
        const TDataItem& item = *AItems.Items(i);
        if (item.Usage() != iuValue || i == FIndFWType || i == FIndFWVersion || i == FIndTime)
            continue;
        TMeasurementColumn c;
        c.Item = i;
        c.Title = item.Title();
        c.Units = item.Units();
        c.Factor = item.MulDiv() * item.Scale();
        c.Offset = item.Offset() * item.Scale();
        // As many places as one step of the raw value needs, at most four.
        const double step = std::fabs(c.Factor);
        // For a factor of 0.05, -log10 gives 1.301 and ceil gives 2; for 0.1 the small epsilon
        // keeps the result at 1; for 0.00001 the result is capped at 4.
        c.Decimals = step >= 1 || step == 0 ? 0 : std::min(4, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
        columns.push_back(c);
    }
    return columns;
}

std::string ColumnHeading(const TMeasurementColumn& AColumn) {
    return AColumn.Units.empty() ? AColumn.Title : AColumn.Title + " [" + AColumn.Units + "]";
}

std::string PlainNumber(double AValue, int ADecimals) {
    // NaN and infinities give an empty cell.
    if (!std::isfinite(AValue))
        return "";
    // to_chars ignores the locale (a Qt program runs with the user's): "." always.
    char text[400];
    const auto result =
        std::to_chars(text, text + sizeof text, AValue, std::chars_format::fixed, std::clamp(ADecimals, 0, 9));
    std::string s(text, result.ptr);
    // Trailing zeros and a bare point are dropped: "1.500" becomes "1.5" and "2.00" becomes "2".
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
    }
    // A small negative value such as -0.001 with 2 decimals prints "-0.00", trims to "-0" and is
    // shown as "0".
    if (s == "-0")
        s = "0";
    return s;
}
