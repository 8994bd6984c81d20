#pragma once
// Regional formats the item text forms read: decimal separator, date and time separators and
// the order of day, month and year. The program fills the process-wide value from the user's
// locale at start-up, before any item is shown; tests set it. Read and written on the
// user-interface thread only.

enum TDateOrder : int { doDMY, doMDY, doYMD };

struct TFormatSettings {
    char DecimalSeparator = '.';
    char DateSeparator = '.';
    char TimeSeparator = ':';
    TDateOrder DateOrder = doDMY;
};

const TFormatSettings& DefaultFormatSettings();
void SetDefaultFormatSettings(const TFormatSettings& ASettings);
