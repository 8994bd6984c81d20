/*
 * Shows a list of backups, one row per entry with its time, firmware, device and differences, and
 * reports which entry to restore. Restore and a double-click accept the dialog, and Cancel rejects
 * it. After acceptance the caller reads FileName for the chosen entry.
 */
#include "BackupForm.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "AppTexts.h"
#include "GuiText.h"

TBackupForm::TBackupForm(const std::vector<TBackupEntry>& ABackups, QWidget* AParent)
    : QDialog(AParent), FBackups(ABackups) {
    setObjectName("BackupForm");
    setWindowTitle(QStr(MsgBackupsCaption.Get()));
    FList = new QTreeWidget(this);
    FList->setObjectName("TVBackups");
    FList->setRootIsDecorated(false);
    FList->setHeaderLabels({QStr(MsgBackupsTime.Get()), QStr(MsgBackupsFirmware.Get()), QStr(MsgBackupsDevice.Get()),
                            QStr(MsgBackupsDifferences.Get())});
    // Rows are added in FBackups order and never sorted here, so a row index is also an index into
    // FBackups, which FileName relies on.
    for (const TBackupEntry& b : FBackups) {
        auto* row = new QTreeWidgetItem({QStr(b.Info.Time), QStr(b.Info.Firmware), QStr(b.Info.Device), QStr(b.Differences)});
        row->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        FList->addTopLevelItem(row);
    }
    FList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Preselects the first row, so Restore without a click picks the first entry; an empty list
    // leaves no current item.
    if (FList->topLevelItemCount() > 0)
        FList->setCurrentItem(FList->topLevelItem(0));

    auto* buttons = new QDialogButtonBox(this);
    auto* restore = buttons->addButton(QStr(MsgBtnRestore.Get()), QDialogButtonBox::AcceptRole);
    restore->setObjectName("BUBackupRestore");
    buttons->addButton(QStr(MsgBtnCancel.Get()), QDialogButtonBox::RejectRole)->setObjectName("BUBackupCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FList, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FList);
    layout->addWidget(buttons);
    resize(640, 380);
}

std::string TBackupForm::FileName() const {
    // indexOfTopLevelItem gives -1 when there is no current item, so an empty list or no selection
    // yields an empty name.
    const int row = FList->indexOfTopLevelItem(FList->currentItem());
    return row >= 0 && row < static_cast<int>(FBackups.size()) ? FBackups[static_cast<size_t>(row)].Info.FileName
                                                                : std::string();
}
