#pragma once
// The write preview: every parameter the write will change, the regulator's value beside the new
// one, their count, the choice to check the stored configuration after a restart, Write and
// Cancel. User-interface thread.

#include <QDialog>
#include <vector>

#include "ConfigComparison.h"

class QCheckBox;

class TWritePreviewForm : public QDialog {
public:
    // ANote: the regulator's state after an unconfirmed write, shown above the changes.
    TWritePreviewForm(const std::vector<TItemDifference>& AChanges, const std::string& ANote, QWidget* AParent);
    // Restart the regulator after the write and compare again.
    bool VerifyStored() const;

private:
    QCheckBox* FCBVerifyStored = nullptr;
};
