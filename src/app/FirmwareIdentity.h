#pragma once
// The regulator's firmware identity as its two firmware items hold it: the type and subtype
// characters and the two version characters, decoded once for the gate, the window and the
// command line. User-interface thread (items are not thread-safe).

#include <string>

class TDataItemList;

struct TFirmwareIdentity {
    char Type = '\0';
    char SubType = '\0';
    char Version1 = '\0';
    char Version2 = '\0';

    // A zero byte (a regulator that has not said yet) shows nothing.
    std::string TypeText() const;    // "N"
    std::string VersionText() const; // "1.6"
    std::string Text() const;        // "N 1.6"
    // Both type characters, a zero byte as a blank ("NB").
    std::string TypeCode() const;
};

// From the firmware items of a list built from the variable map.
TFirmwareIdentity FirmwareIdentity(const TDataItemList& AList);
