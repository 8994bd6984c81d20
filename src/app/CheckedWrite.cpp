/*
 * TRegulatorCopy holds a variable-map list that only blocks given to Take fill. RequestRead marks
 * a read pending, and Take reports completion once no configuration item still waits for its
 * trigger. TCheckedWrite snapshots the state before a write in Started. ReadBack then either
 * verifies the written items or, after an unconfirmed commit, works out the state the write left,
 * and Restarted leads to a second verify of the stored values.
 */
#include "CheckedWrite.h"

#include <utility>

#include "AppTexts.h"
#include "DataItem.h"
#include "DataItemList.h"
#include "VariableMap.h"

// Items match by position, so both lists must come from the same variable map; items past either
// count keep the values BuildVariableMap gave them.
std::unique_ptr<TDataItemList> CopyOfMap(const TDataItemList& AList) {
    auto copy = std::make_unique<TDataItemList>();
    BuildVariableMap(*copy);
    for (int i = 0; i < AList.Count() && i < copy->Count(); ++i)
        for (int e = 0; e < AList.Items(i)->Count(); ++e)
            copy->Items(i)->SetValue(e, AList.Items(i)->GetValue(e));
    return copy;
}

std::string DifferenceLines(const std::vector<TItemDifference>& ADiffs) {
    std::string text;
    for (const TItemDifference& d : ADiffs)
        text += d.Title + ": " + d.Left + " -> " + d.Right + "\n";
    return text;
}

TRegulatorCopy::TRegulatorCopy() : FItems(std::make_unique<TDataItemList>()) { BuildVariableMap(*FItems); }

TRegulatorCopy::~TRegulatorCopy() = default;

void TRegulatorCopy::Forget() {
    FComplete = false;
    FPending = false;
}

void TRegulatorCopy::RequestRead() {
    FItems->TriggerRead(false);
    FPending = true;
}

bool TRegulatorCopy::Take(const TComCollectionItem& ABlock) {
    // Blocks are distributed even when no read is pending, so the copy follows unrequested blocks,
    // but only a requested read can complete.
    FItems->Distribute(ABlock);
    if (!FPending)
        return false;
    // A parameter drops its trigger once it took a block: the read is whole when none waits.
    for (int i = 0; i < FItems->Count(); ++i)
        if (IsConfigurationItem(*FItems->Items(i)) && FItems->Items(i)->TriggerUpdate())
            return false;
    FPending = false;
    FComplete = true;
    return true;
}

// FBefore is a copy, so later changes to ABefore do not alter the comparison; FStep starts at
// csNothing, so Reading() stays false until Ended is called.
void TCheckedWrite::Started(const TDataItemList& ABefore, const TDataItemList& AWriting, bool AVerifyStored) {
    FBefore = CopyOfMap(ABefore);
    FWritten = WrittenItems(AWriting);
    FCommitSent = false;
    FVerifyStored = AVerifyStored;
    FStep = csNothing;
    FActive = true;
}

TCheckResult TCheckedWrite::ReadBack(const TDataItemList& ARegulator) {
    TCheckResult result;
    FActive = false;
    if (FStep == csVerify || FStep == csVerifyStored) {
        const bool stored = FStep == csVerifyStored;
        // Shown as the message says: the regulator's value, then what was written.
        result.Differences = CompareWritten(FWritten, ARegulator);
        for (TItemDifference& d : result.Differences)
            std::swap(d.Left, d.Right);
        result.Failed = !result.Differences.empty();
        // Example: with AVerifyStored set and a clean csVerify read-back, the check stays active
        // at csRestart with Restart set and no message, and the caller must then call Restarted.
        if (!result.Failed && FVerifyStored && !stored) {
            FActive = true;
            FStep = csRestart;
            result.Restart = true;
            return result;
        }
        const std::string count = std::to_string(FWritten.size());
        if (result.Failed)
            result.Message = (stored ? MsgErrStoredDiffers : MsgErrWriteDiffers).Get() + "\n" +
                             DifferenceLines(result.Differences);
        else
            result.Message = FormatMsg((stored ? MsgInfWriteStored : MsgInfWriteVerified).Get(), count);
        return result;
    }
    // Both comparisons go by the element 0 bytes of the configuration items: the first against the
    // snapshot taken in Started, the second against what was written.
    const bool differsFromBefore = !CompareWritten(WrittenItems(*FBefore), ARegulator).empty();
    const bool differsFromWritten = !CompareWritten(FWritten, ARegulator).empty();
    result.State = UnconfirmedWriteState(true, differsFromBefore, differsFromWritten, FCommitSent);
    result.HasState = true;
    result.Failed = result.State != wsUnchanged;
    result.Message = WriteStateText(result.State).Get();
    return result;
}

TCheckResult TCheckedWrite::Restarted(bool ASuccess) {
    TCheckResult result;
    // Success keeps the check active at csVerifyStored, so Reading() is true again and the next
    // ReadBack checks the stored values.
    if (ASuccess) {
        FStep = csVerifyStored;
        return result;
    }
    FActive = false;
    result.Failed = true;
    result.Message = MsgErrRestartFailed.Get();
    return result;
}
