/*
 * Builds the dialog shown before a write. One vertical layout stacks a header with the change
 * count, an optional red note, a three-column list of the changes, the verify checkbox and the
 * Write/Cancel buttons. The caller reads the checkbox through VerifyStored.
 */
#include "WritePreviewForm.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "AppTexts.h"
#include "DisplayRules.h"
#include "GuiText.h"

TWritePreviewForm::TWritePreviewForm(const std::vector<TItemDifference>& AChanges, const std::string& ANote,
                                     QWidget* AParent)
    : QDialog(AParent) {
    setObjectName("WritePreviewForm");
    setWindowTitle(QStr(MsgPreviewCaption.Get()));
    // The count in the header is AChanges.size() as decimal text, so it always matches the number
    // of rows listed.
    auto* header = new QLabel(QStr(FormatMsg(MsgQstWritePreview.Get(), std::to_string(AChanges.size()))), this);
    header->setObjectName("LBPreviewHeader");
    header->setWordWrap(true);

    auto* note = new QLabel(QStr(ANote), this);
    note->setObjectName("LBPreviewNote");
    note->setWordWrap(true);
    // The colour is written as '#' followed by ColourRGB(vcRed) in hexadecimal, zero-padded to six
    // digits.
    note->setStyleSheet(QString("color: #%1;").arg(ColourRGB(vcRed), 6, 16, QChar('0')));
    note->setVisible(!ANote.empty());

    auto* list = new QTreeWidget(this);
    list->setObjectName("TVPreviewChanges");
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setHeaderLabels({QStr(MsgPreviewParameter.Get()), QStr(MsgPreviewRegulator.Get()), QStr(MsgPreviewNew.Get())});
    // One row per difference: the title, then the regulator's value (Left), then the new value
    // (Right).
    for (const TItemDifference& d : AChanges)
        list->addTopLevelItem(new QTreeWidgetItem({QStr(d.Title), QStr(d.Left), QStr(d.Right)}));
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Nothing changes where only the state after an unconfirmed write asks for the write.
    list->setVisible(!AChanges.empty());

    FCBVerifyStored = new QCheckBox(QStr(MsgPreviewVerifyStored.Get()), this);
    FCBVerifyStored->setObjectName("CBVerifyStored");

    // Cancel is the default: Enter alone never writes.
    auto* buttons = new QDialogButtonBox(this);
    auto* write = buttons->addButton(QStr(MsgBtnWrite.Get()), QDialogButtonBox::AcceptRole);
    write->setObjectName("BUPreviewWrite");
    // With auto-default left on, Write could become the default button once it takes the focus,
    // and Enter would then write.
    write->setAutoDefault(false);
    auto* cancel = buttons->addButton(QStr(MsgBtnCancel.Get()), QDialogButtonBox::RejectRole);
    cancel->setObjectName("BUPreviewCancel");
    cancel->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(note);
    layout->addWidget(list);
    layout->addWidget(FCBVerifyStored);
    layout->addWidget(buttons);
    // The dialog is smaller when the list is hidden, since only the header, note, checkbox and
    // buttons remain.
    resize(560, AChanges.empty() ? 160 : 360);
}

bool TWritePreviewForm::VerifyStored() const { return FCBVerifyStored->isChecked(); }
