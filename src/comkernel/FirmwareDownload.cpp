#include "FirmwareDownload.h"

#include "ComKernelTexts.h"
#include "FirmwareImage.h"
#include "FirmwareTexts.h"
#include "Guid.h"

namespace {

constexpr int ReadyAttempts = 10;
constexpr int BlockAttempts = 3;

bool DeviceReady(const TFirmwareDownloadContext& AContext) {
    for (int i = 0; i < ReadyAttempts; ++i)
        if (AContext.ReadByte(0))
            return true;
    return false;
}

bool SendBlock(const TFirmwareDownloadContext& AContext, const TSegment& ASegment) {
    for (int i = 0; i < BlockAttempts; ++i)
        if (AContext.Download(ASegment.Address, ASegment.Data))
            return true;
    return false;
}

// Sends the blocks between peStart and peStop; the progress bar is closed whatever happens.
const TMessageText* TransferBlocks(const std::string& AFileName, const TSegments& ASegments,
                                   const TFirmwareDownloadContext& AContext) {
    AContext.ReportError(lgInfo, FormatMsg(MsgFirmwareDownloading.Get(), AFileName));
    std::string id = NewID();
    AContext.ReportProgress(id, peStart, static_cast<int>(ASegments.size()), MsgFirmwareDownloadCaption.Get());
    const TMessageText* failure = nullptr;
    try {
        for (size_t i = 0; i < ASegments.size(); ++i) {
            if (AContext.IsAborted && AContext.IsAborted()) {
                failure = &MsgFirmwareAborted;
                break;
            }
            if (!SendBlock(AContext, ASegments[i])) {
                failure = &MsgFirmwareDownloadFailed;
                break;
            }
            AContext.ReportProgress(id, peAdvance, static_cast<int>(i), std::string());
        }
    } catch (...) {
        AContext.ReportProgress(id, peStop, 0, std::string());
        throw;
    }
    AContext.ReportProgress(id, peStop, 0, std::string());
    return failure;
}

// Everything after the image has been read and checked; nullptr on success.
const TMessageText* RunDownload(const std::string& AFileName, const TSegments& ASegments,
                                const TFirmwareDownloadContext& AContext, bool& AInBootLoader) {
    auto aborted = [&] { return AContext.IsAborted && AContext.IsAborted(); };
    if (aborted())
        return &MsgFirmwareAborted;
    AContext.ReportError(lgInfo, MsgKernelBootModeStart.Get());
    if (!AContext.BootMode())
        return &MsgKernelBootModeFailed;
    AInBootLoader = true;
    AContext.ReportError(lgInfo, MsgKernelBootModeDone.Get());
    if (aborted())
        return &MsgFirmwareAborted;
    if (!DeviceReady(AContext))
        return &MsgFirmwareNotReady;
    if (const TMessageText* failure = TransferBlocks(AFileName, ASegments, AContext))
        return failure;
    AContext.ReportError(lgInfo, FormatMsg(MsgFirmwareDownloaded.Get(), AFileName));
    AContext.ReportError(lgInfo, MsgKernelResetStart.Get());
    if (!AContext.Reset())
        return &MsgKernelResetFailed;
    AContext.ReportError(lgInfo, MsgKernelResetDone.Get());
    return nullptr;
}

} // namespace

bool DownloadFirmware(const std::string& AFileName, const TFirmwareDownloadContext& AContext) {
    const TMessageText* failure = nullptr;
    TFirmwareReadResult result = frOk;
    bool inBootLoader = false;
    try {
        // The whole image is read and checked before the device hears anything.
        TSegments segments;
        result = ReadFirmwareFile(AFileName, AContext.ExpectedFirmwareCode, segments);
        if (result == frOk)
            result = CheckFirmwareAddresses(segments, AContext.AddressBytes);
        failure = result == frOk ? RunDownload(AFileName, segments, AContext, inBootLoader)
                                 : FirmwareReadResultText(result);
    } catch (...) {
        failure = &MsgFirmwareDownloadFailed;
    }
    if (!failure)
        return true;
    try {
        AContext.ReportError(lgError, result != frOk ? FirmwareReadMessage(result, AFileName)
                                                     : FormatMsg(failure->Get(), AFileName));
        // Once in its boot loader the device stays there until a whole image has been sent and
        // it has been reset; the user must know, or the regulator looks merely silent.
        if (inBootLoader)
            AContext.ReportError(lgError, MsgFirmwareInBootLoader.Get());
    } catch (...) {
        // Nothing is left to tell the user through; the command still ends normally.
    }
    return false;
}
