#pragma once
// The ccDownload command: read and check a firmware image file, put the device into its boot
// loader, transfer the image block by block and reset the device.
//
// Written against a context of callbacks rather than TComThread so that it can be driven by a
// scripted device in tests; the communication thread fills the context from its protocol handle
// and its own reporting. Everything runs in the communication thread, except that IsAborted may
// read a flag the user-interface thread sets.

#include <cstdint>
#include <functional>
#include <string>

#include "Types.h"

struct TFirmwareDownloadContext {
    // The protocol's boot mode request (it waits the device's restart itself).
    std::function<bool()> BootMode;
    // Reads one byte at AAddress; true when the device answered.
    std::function<bool(uint32_t AAddress)> ReadByte;
    // The protocol's download request for one transfer block.
    std::function<bool(uint32_t AAddress, const TDynBytes& AData)> Download;
    // The protocol's reset request.
    std::function<bool()> Reset;
    // True once the user asked to stop (the thread's FAbortCommand); checked before the boot
    // mode request (stopping there changes nothing on the device) and between blocks.
    std::function<bool()> IsAborted;
    std::function<void(TKLogType ACode, const std::string& AText)> ReportError;
    std::function<void(const std::string& AID, TProgressEventType ACode, int AValue, const std::string& AText)>
        ReportProgress;
    // Firmware type code the image header must carry; empty accepts any.
    std::string ExpectedFirmwareCode;
    // Address bytes each request carries (the protocol's address range): an image reaching
    // beyond them is refused before the device hears anything.
    int AddressBytes = 4;
};

// Runs the whole download of AFileName and reports every outcome through the context. Never
// throws: an unexpected failure ends with the download-failure text. True when the image was
// transferred and the device reset.
bool DownloadFirmware(const std::string& AFileName, const TFirmwareDownloadContext& AContext);
