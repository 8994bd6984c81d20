#pragma once
// TProtoLumenForm: the modal dialog that edits the four settings of a Lumen protocol object.
// One instance is created at program start and reused; InstallProtoLumenEditor makes the
// protocol's PropConfig show it. User-interface thread only.

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QSpinBox;
class TComProtoLumen;

class TProtoLumenForm : public QDialog {
public:
    explicit TProtoLumenForm(QWidget* AParent = nullptr);

    // Shows the settings of AProto modally; on OK they are taken back and the result is true,
    // on Cancel AProto is left as it was.
    bool Execute(TComProtoLumen& AProto);
    void LoadFrom(const TComProtoLumen& AProto);
    void StoreTo(TComProtoLumen& AProto) const;

private:
    QGroupBox* FRGCRCCheck;
    QButtonGroup* FCRCButtons;
    QSpinBox* FEDMaxMsgSize;
    QSpinBox* FEDErrorDelay;
    QSpinBox* FEDAddressRange;
    QPushButton* FBUOK;
    QPushButton* FBUCancel;
};

// Makes PropConfig of every Lumen protocol object show AForm, which must outlive the hook
// (remove it with SetProtoLumenEditor(nullptr) before the form goes).
void InstallProtoLumenEditor(TProtoLumenForm& AForm);
