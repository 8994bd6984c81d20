#pragma once
// The measured values as columns of a record, a trend or a JSON line: every value item of the
// variable map except the firmware identification and the regulator's clock (a packed time of
// day, not a quantity; a record's own time column says when). Titles, units and scaling come
// from the items, so they follow the variable map. Any thread once built.

#include <string>
#include <vector>

class TDataItem;
class TDataItemList;

struct TMeasurementColumn {
    int Item = -1;      // position in the item list
    std::string Title;  // the item's title, the same in every language
    std::string Units;  // empty for flags and bit sets
    double Factor = 1;  // raw value -> Units
    double Offset = 0;  // added after Factor, in Units
    int Decimals = 0;   // places that carry information (0.1 degC: 1)
};

std::vector<TMeasurementColumn> MeasurementColumns(const TDataItemList& AItems);
// "PowerL1 [W]"; a column without a unit is its title alone.
std::string ColumnHeading(const TMeasurementColumn& AColumn);
// The value of a raw number in the column's units.
inline double ColumnValue(const TMeasurementColumn& AColumn, double ARaw) {
    return ARaw * AColumn.Factor + AColumn.Offset;
}
// A number with "." as decimal separator, rounded to ADecimals places, without trailing zeros
// ("23.6", "-150", "0.0003"); never an exponent, never "-0".
std::string PlainNumber(double AValue, int ADecimals);
