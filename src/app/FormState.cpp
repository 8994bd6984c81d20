#include "FormState.h"

#include "CheckedWrite.h"
#include "ConfigComparison.h"
#include "DataItemList.h"

TFormState::TFormState() = default;
TFormState::~TFormState() = default;

void TFormState::Settle(TFormOrigin AOrigin, const TDataItemList& AConfig) {
    FSettled = CopyOfMap(AConfig);
    FOrigin = AOrigin;
    FModified = false;
}

bool TFormState::Update(const TDataItemList& AConfig) {
    // Compared as shown, so a value typed the way the form shows it again is no change.
    FModified = FSettled && !CompareShown(*FSettled, AConfig).empty();
    return FModified;
}

std::string MarkedTitle(const std::string& ATitle, bool AModified) { return AModified ? "*" + ATitle : ATitle; }
