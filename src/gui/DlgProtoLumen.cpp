/*
 * Builds the modal Lumen protocol dialog and moves settings between it and a TComProtoLumen
 * object. Execute calls LoadFrom to fill the radio group and the three spin boxes, centres the
 * dialog on its screen and runs it modally; only on OK does it call StoreTo to write the values
 * back. Each radio button's group id equals its check variant index, and that is how LoadFrom and
 * StoreTo map between a button and a CRC type. InstallProtoLumenEditor registers a hook that sends
 * each protocol's editor request to Execute.
 */
#include "DlgProtoLumen.h"

#include "ProtoLumen.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Item index = check variant.
const char* const CRCItems[] = {"none", "CRC 16bit type 1", "CRC 16bit type 2", "Sum modulo 0xFF"};

// Creates a spin box named AName with the inclusive range AMin..AMax and a unit suffix such as
// "ms".
QSpinBox* NumericEdit(QWidget* AParent, const char* AName, int AMin, int AMax, const char* ASuffix) {
    auto* edit = new QSpinBox(AParent);
    edit->setObjectName(AName);
    edit->setRange(AMin, AMax);
    edit->setSuffix(ASuffix);
    // Numbers are shown with "," as decimal separator and without group separators.
    QLocale locale(QLocale::Czech, QLocale::CzechRepublic);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    edit->setLocale(locale);
    return edit;
}

} // namespace

TProtoLumenForm::TProtoLumenForm(QWidget* AParent) : QDialog(AParent) {
    setObjectName("ProtoLumenForm");
    setWindowTitle("Lumen protocol settings");
    setModal(true);

    FRGCRCCheck = new QGroupBox("CRC check", this);
    FRGCRCCheck->setObjectName("RGCRCCheck");
    FCRCButtons = new QButtonGroup(this);
    auto* crcLayout = new QVBoxLayout(FRGCRCCheck);
    // index is also the button's id in FCRCButtons, so id 0 is "none" and id 3 is the sum variant;
    // LoadFrom and StoreTo rely on ids matching CRCItems order.
    int index = 0;
    for (const char* item : CRCItems) {
        auto* button = new QRadioButton(item, FRGCRCCheck);
        button->setObjectName(QString("RGCRCCheckItem%1").arg(index));
        FCRCButtons->addButton(button, index++);
        crcLayout->addWidget(button);
    }

    FEDMaxMsgSize = NumericEdit(this, "EDMaxMsgSize", 10, 2048, "B");
    FEDErrorDelay = NumericEdit(this, "EDErrorDelay", 0, 10000, "ms");
    FEDAddressRange = NumericEdit(this, "EDAddressRange", 1, 4, "B");
    auto* fields = new QFormLayout();
    fields->addRow("Maximum message size:", FEDMaxMsgSize);
    fields->addRow("Time delay on error:", FEDErrorDelay);
    fields->addRow("Address range:", FEDAddressRange);

    FBUOK = new QPushButton("&OK", this);
    FBUOK->setObjectName("BUOK");
    FBUOK->setDefault(true);
    FBUCancel = new QPushButton("Cancel", this);
    FBUCancel->setObjectName("BUCancel");
    connect(FBUOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(FBUCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(FBUOK);
    buttons->addWidget(FBUCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FRGCRCCheck);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // The dialog takes exactly its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TProtoLumenForm::LoadFrom(const TComProtoLumen& AProto) {
    // An unknown check variant (possible through a loaded document) selects no item.
    if (QAbstractButton* button = FCRCButtons->button(AProto.CRCType())) {
        button->setChecked(true);
    } else {
        // An exclusive group does not let its checked button be cleared, so exclusivity is lifted
        // while all buttons are unchecked and then restored.
        FCRCButtons->setExclusive(false);
        for (QAbstractButton* b : FCRCButtons->buttons())
            b->setChecked(false);
        FCRCButtons->setExclusive(true);
    }
    FEDMaxMsgSize->setValue(AProto.MaxMsgSize());
    FEDErrorDelay->setValue(AProto.ErrorDelay());
    FEDAddressRange->setValue(AProto.AddressRange());
}

void TProtoLumenForm::StoreTo(TComProtoLumen& AProto) const {
    AProto.SetAddressRange(FEDAddressRange->value());
    // checkedId is -1 when no button is checked, for example after an unknown variant was loaded,
    // and the stored CRC type is then left unchanged.
    if (FCRCButtons->checkedId() >= 0)
        AProto.SetCRCType(TComProtoLumenCRCType(FCRCButtons->checkedId()));
    AProto.SetErrorDelay(FEDErrorDelay->value());
    AProto.SetMaxMsgSize(FEDMaxMsgSize->value());
}

bool TProtoLumenForm::Execute(TComProtoLumen& AProto) {
    LoadFrom(AProto);
    adjustSize();
    // Centres the dialog on the available area of its screen, which excludes task bars; with no
    // screen it stays where it was.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    if (exec() != QDialog::Accepted)
        return false;
    StoreTo(AProto);
    return true;
}

void InstallProtoLumenEditor(TProtoLumenForm& AForm) {
    // The hook ignores its uint32_t argument; the editor's result is Execute's, true only on OK.
    SetProtoLumenEditor([&AForm](TComProtoLumen& AProto, uint32_t) { return AForm.Execute(AProto); });
}
