// The protocol settings dialog shown through PropConfig, offscreen.

#include "DlgProtoLumen.h"
#include "ProtoLumen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Holds what the dialog showed before the edits. CRCItem starts at -2, so a dialog with no check
// item selected fails the comparison instead of passing as item 0.
struct TShown {
    int CRCItem = -2;
    int MaxMsgSize = 0, ErrorDelay = 0, AddressRange = 0;
};

// Looks up check item AIndex by its object name, RGCRCCheckItem0 to RGCRCCheckItem3, and returns
// null when no child has that name.
QAbstractButton* CRCItem(QWidget& AForm, int AIndex) {
    return AForm.findChild<QAbstractButton*>(QString("RGCRCCheckItem%1").arg(AIndex));
}

// While the dialog runs modally: note what it shows, edit every field, press AButton.
void EditAndClose(TProtoLumenForm& AForm, TShown& AShown, const char* AButton) {
    // A zero-delay single shot runs only once an event loop spins, which here is the modal loop
    // PropConfig enters. The fields are therefore read after the dialog has taken the object's
    // values. A failed ASSERT_TRUE only leaves this lambda, not the test.
    QTimer::singleShot(0, &AForm, [&AForm, &AShown, AButton] {
        auto* maxMsg = AForm.findChild<QSpinBox*>("EDMaxMsgSize");
        auto* delay = AForm.findChild<QSpinBox*>("EDErrorDelay");
        auto* range = AForm.findChild<QSpinBox*>("EDAddressRange");
        ASSERT_TRUE(maxMsg && delay && range && AForm.findChild<QGroupBox*>("RGCRCCheck"));
        // If several items report checked, the last one wins.
        for (int i = 0; i < 4; ++i)
            if (CRCItem(AForm, i)->isChecked())
                AShown.CRCItem = i;
        AShown.MaxMsgSize = maxMsg->value();
        AShown.ErrorDelay = delay->value();
        AShown.AddressRange = range->value();
        EXPECT_EQ(maxMsg->suffix(), "B");
        EXPECT_EQ(delay->suffix(), "ms");

        // The test expects item 3 to become crcSumModFF once OK is pressed.
        CRCItem(AForm, 3)->setChecked(true);
        maxMsg->setValue(5000); // beyond the edit's range: limited to 2048
        delay->setValue(25);
        range->setValue(2);
        // The button's name, BUOK or BUCancel, decides whether the edits reach the object.
        AForm.findChild<QPushButton*>(AButton)->click();
    });
}

} // namespace

TEST(DlgProtoLumen, OkTakesTheEditedSettingsAndCancelLeavesThem) {
    int argc = 1;
    char name[] = "protocol_dialog_tests";
    char* argv[] = {name, nullptr};
    // QApplication must exist before any widget is built, and argc and argv stay alive for its
    // whole lifetime.
    QApplication app(argc, argv);
    TProtoLumenForm form;
    // From here on, PropConfig shows this form instead of returning false.
    InstallProtoLumenEditor(form);

    TComProtoLumen proto(true);
    TShown shown;
    // The timer is queued before PropConfig is called so that it fires inside the dialog's loop.
    EditAndClose(form, shown, "BUCancel");
    EXPECT_FALSE(proto.PropConfig(0));
    EXPECT_EQ(shown.CRCItem, 1);
    EXPECT_EQ(shown.MaxMsgSize, 64);
    EXPECT_EQ(shown.ErrorDelay, 1000);
    EXPECT_EQ(shown.AddressRange, 3);
    EXPECT_EQ(proto.CRCType(), crc16Type1);
    EXPECT_EQ(proto.MaxMsgSize(), 64);
    EXPECT_EQ(proto.ErrorDelay(), 1000);
    EXPECT_EQ(proto.AddressRange(), 3);

    // The reused dialog shows the object's values again, not the cancelled edits.
    shown = TShown();
    EditAndClose(form, shown, "BUOK");
    EXPECT_TRUE(proto.PropConfig(0));
    EXPECT_EQ(shown.CRCItem, 1);
    EXPECT_EQ(shown.MaxMsgSize, 64);
    EXPECT_EQ(proto.CRCType(), crcSumModFF);
    EXPECT_EQ(proto.MaxMsgSize(), 2048);
    EXPECT_EQ(proto.ErrorDelay(), 25);
    EXPECT_EQ(proto.AddressRange(), 2);

    // Removes the editor so that later tests in the same process see PropConfig return false
    // again.
    SetProtoLumenEditor(nullptr);
}
