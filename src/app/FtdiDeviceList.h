#pragma once
// The FTDI vendor library as the doctor sees it: whether it loads, and the devices it lists.
// The FTDI driver plug-in loads the same library by the same name, so what loads here is what
// the driver gets. Any thread.

#include <cstdint>
#include <string>
#include <vector>

struct TFtdiListedDevice {
    std::string SerialNumber;
    std::string Description;
    uint16_t VendorID = 0;
    uint16_t ProductID = 0;
    bool Opened = false; // another handle has it open
};

struct TFtdiLibraryState {
    std::string Name;    // the name it is loaded by
    bool Loaded = false;
    std::string Error;   // the loader's text when it did not load
    bool Listed = false; // the device list could be taken
    std::vector<TFtdiListedDevice> Devices;
};

TFtdiLibraryState ProbeFtdiLibrary();
