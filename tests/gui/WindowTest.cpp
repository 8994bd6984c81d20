// The window without a connection: start-up, editing rules, priorities, defaults, files,
// settings, language, log and progress windows.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <map>
#include <set>
#include <QDir>
#include <QFile>
#include <QAccessible>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QListWidget>
#include <QProgressBar>
#include <QRegularExpression>

#include "AppTexts.h"
#include "GuiText.h"
#include "ItemView.h"
#include "LedPictures.h"
#include "ComThread.h"
#include "ComThreads.h"
#include "DataItemList.h"
#include "ExpertForm.h"
#include "GuiFixture.h"
#include "MessageBox.h"
#include "support/ModalDialog.h"
#include "ProgressForm.h"
#include "ValueView.h"
#include "VariableMap.h"
#include "Xml.h"

namespace {
// Yields an empty string when the file cannot be opened, so checks of its content fail instead of
// reading nothing silently.
QString ReadFile(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Truncates before writing, so the file holds exactly AText. The ASSERT only returns from this
// helper.
void WriteFile(const QString& APath, const QString& AText) {
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(AText.toUtf8());
}
} // namespace

TEST_F(TGuiTest, StartUpWithoutDriverReportsItAndEndsWithoutQuestion) {
    FreeComThreads();
    TMainFormSetup setup = Setup();
    // Points the driver at a library that does not exist in the test folder, so loading the driver
    // fails.
    setup.DriverPath = FDir->filePath("libnothing.so").toStdString();
    Start(setup);
    // The missing driver gives a single stop message with only an OK button, and nothing else is
    // asked.
    ASSERT_EQ(FRequests.size(), 1u);
    // The empty parentheses are part of the expected text as the window shows it here.
    EXPECT_EQ(FRequests[0].Text, "Nelze najít ovladač zařízení FTDI ().");
    EXPECT_EQ(FRequests[0].Icon, miStop);
    EXPECT_EQ(FRequests[0].Buttons, unsigned(mbOK));
    EXPECT_TRUE(FTerminated);
    EXPECT_FALSE(FForm->Loaded());
    EXPECT_FALSE(FForm->isVisible());
    // Destroying the form is where an exit question and a settings write would happen, so both are
    // checked afterwards.
    FForm.reset();
    // No exit question and no settings were written.
    EXPECT_EQ(FRequests.size(), 1u);
    EXPECT_FALSE(QFile::exists(FDir->filePath("trellion.xml")));
}

TEST_F(TGuiTest, StartUpShowsTheWindowWithDefaultsAndOpensTheArgumentFile) {
    // A file saved by one window is opened by the next one at start-up, before it shows.
    Start();
    ASSERT_TRUE(FForm->Loaded());
    EXPECT_TRUE(FForm->isVisible());
    EXPECT_EQ(Text("EDPower1").toStdString(), "500 W");
    EXPECT_EQ(Text("EDTDTimeOn1").toStdString(), "16:00");
    EXPECT_EQ(W<QLabel>("LBTimeSync")->text().toStdString(), "Čas nebyl synchronizován");
    EXPECT_TRUE(FForm->windowTitle().startsWith("Trellion Multilingual "));
    const QString file = FDir->filePath("start.gvz");
    // Leave types into the field and finishes editing, so the value is normalised before being
    // saved.
    Leave("EDPower2", "2500");
    FForm->SaveConfiguration(file.toStdString());
    CloseForm();
    FRequests.clear();

    TMainFormSetup setup = Setup();
    // Only the first argument is opened; the second must be ignored without a message.
    setup.Args = {file.toStdString(), "ignored"};
    Start(setup);
    // Loading at start-up reports only its success message, with nothing else before or after it.
    ASSERT_EQ(Messages(), std::vector<std::string>{"Konfigurace byla načtena."});
    EXPECT_EQ(Text("EDPower2").toStdString(), "2500 W");
}

TEST_F(TGuiTest, EveryBoundFieldIsNormalisedByItsKindWhenLeft) {
    Start();
    std::set<int> kinds;
    for (int i = 0; i < MapItemCount; ++i) {
        const TVariableRecord& r = VariableMapRecords()[static_cast<size_t>(i)];
        auto* edit = qobject_cast<QLineEdit*>(FForm->BoundControl(i));
        // Skips records that are not fields, and fields whose bound control is not a line edit.
        if (r.Field == fkNone || !edit)
            continue;
        kinds.insert(r.Field);
        auto* related = qobject_cast<QLineEdit*>(FForm->BoundControl(r.Related));
        for (const char* typed : {"abc", "99999", "-20000 W", "7:5"}) {
            // The expected text comes from the same NormalizeField the window uses. It is given
            // the related field's current text, or an empty string when there is no related line
            // edit.
            const std::string expected =
                NormalizeField(r.Field, typed, related ? Str(related->text()) : std::string());
            edit->setText(QString::fromUtf8(typed));
            // editingFinished is emitted by hand because setText does not emit it. The signal is
            // what normalises the field.
            emit edit->editingFinished();
            EXPECT_EQ(Str(edit->text()), expected) << r.Control << " " << typed;
        }
    }
    // Every field kind from just after fkNone up to fkTDResetTime must occur among the bound
    // fields, so each kind's normalisation is exercised.
    for (int kind = fkNone + 1; kind <= fkTDResetTime; ++kind)
        EXPECT_TRUE(kinds.count(kind)) << "no field of kind " << kind;
    // Fields that bound each other.
    Leave("EDPower1", "500 W");
    Leave("EDMaxPower1", "800");
    // The maximum power cannot exceed the power: 800 typed against 500 W becomes 500 W.
    EXPECT_EQ(Text("EDMaxPower1").toStdString(), "500 W");
    Leave("EDPower1", "300");
    // Lowering the power to 300 pulls the maximum, which was 500, down to 300 W.
    EXPECT_EQ(Text("EDMaxPower1").toStdString(), "300 W");
    Leave("EDTempFan", "40");
    Leave("EDTempMax", "35");
    // The maximum temperature must stay above the fan temperature: 35 against a fan at 40 becomes
    // 41 °C.
    EXPECT_EQ(Text("EDTempMax").toStdString(), "41 °C");
    Leave("EDTempMax", "60");
    // 60 is above the highest allowed maximum and is cut to 55 °C.
    EXPECT_EQ(Text("EDTempMax").toStdString(), "55 °C");
    Leave("EDTempFan", "30");
    Leave("EDTempMax", "35");
    Leave("EDTempFan", "38");
    // Raising the fan to 38 above a maximum of 35 pushes the maximum up to 39 °C, one degree above
    // the fan.
    EXPECT_EQ(Text("EDTempMax").toStdString(), "39 °C");
    // None of these corrections asks the user anything.
    EXPECT_TRUE(FRequests.empty());
}

TEST_F(TGuiTest, EveryBoundControlShowsWhatItsItemViewSays) {
    Start();
    TDataItemList& items = FForm->DataItems();
    TValueView& values = FForm->Values();
    // A value shown in a cell of the value view: its text, and its colour while it is current.
    const auto checkCell = [&](const std::string& AName, const TItemView& AView, const std::string& AWhat) {
        const int cell = values.CellIndex(AName);
        ASSERT_GE(cell, 0) << AWhat << ": no cell " << AName;
        EXPECT_EQ(Str(values.CellText(cell)), AView.Text) << AWhat;
        // The colour is checked only on enabled cells, because a disabled cell is painted in the
        // palette's disabled text colour instead.
        if (AView.HasColour && values.CellEnabled(cell))
            EXPECT_EQ(values.CellColour(cell).rgb() & 0xFFFFFFu, AView.RGB) << AWhat;
    };
    // The casts run from the most specific control to the least. Check boxes and tool buttons are
    // QAbstractButtons and are compared by their checked state.
    const auto check = [&](QWidget* AWidget, const TItemView& AView, const std::string& AWhat) {
        if (auto* edit = qobject_cast<QLineEdit*>(AWidget)) {
            EXPECT_EQ(Str(edit->text()), AView.Text) << AWhat;
            if (AView.HasColour)
                EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Text).rgb() & 0xFFFFFFu, AView.RGB) << AWhat;
        } else if (auto* combo = qobject_cast<QComboBox*>(AWidget)) {
            EXPECT_EQ(combo->currentIndex(), AView.Index) << AWhat;
        } else if (auto* button = qobject_cast<QAbstractButton*>(AWidget)) {
            EXPECT_EQ(button->isChecked(), AView.On) << AWhat;
        } else if (auto* led = qobject_cast<QLabel*>(AWidget)) {
            // An indicator label is compared pixel by pixel with the LED picture for its on or off
            // state.
            EXPECT_EQ(led->pixmap().toImage(), LedPicture(AView.On).toImage()) << AWhat;
            if (!AView.Tip.empty())
                EXPECT_EQ(Str(led->toolTip()), AView.Tip) << AWhat;
        } else {
            ADD_FAILURE() << "no painter for " << AWhat;
        }
    };
    // Values that change every kind's look: signs, colours, forced heating on and off, a function.
    for (double raw : {-5536.0, 0.0, 1.0, 499.0, 1234.0}) {
        for (int i = 0; i < MapItemCount; ++i) {
            const TVariableRecord& r = VariableMapRecords()[static_cast<size_t>(i)];
            if (r.Display == dkNone)
                continue;
            // The item gets the raw value and the form is told about it. ItemView then computes
            // what the control should show from the same items.
            items.Items(i)->SetValue(0, raw);
            FForm->ItemUpdate(i);
            const TItemView view = ItemView(items, i);
            const std::string what = r.Title + " " + std::to_string(raw);
            if (FForm->BoundControl(i) == &values)
                checkCell(r.Control, view, what);
            else if (QWidget* widget = FForm->BoundControl(i))
                check(widget, view, what);
            else
                EXPECT_TRUE(r.Control.empty() || r.Output > MapTriacCount) << what << ": " << r.Control << " not bound";
            for (const TDependentState& d : view.Dependents) {
                // Expert-form dependents are searched in the expert form, all others in the main
                // window.
                QWidget* widget = d.Form == lfExpert ? FForm->ExpertForm().findChild<QWidget*>(QStr(d.Control))
                                                     : FForm->findChild<QWidget*>(QStr(d.Control));
                // A dependent named like a value-view cell has no widget of its own. Only a text
                // effect can be checked on it, so other effects are skipped.
                if (!widget && d.Form == lfMain && values.CellIndex(d.Control) >= 0) {
                    if (d.Effect == deText)
                        checkCell(d.Control, TItemView{d.Text}, what + " " + d.Control);
                    continue;
                }
                if (!widget)
                    continue; // a relay has no full-power box
                switch (d.Effect) {
                case deEnabled: EXPECT_EQ(widget->isEnabled(), d.On) << what << " " << d.Control; break;
                case deVisible: EXPECT_EQ(!widget->isHidden(), d.On) << what << " " << d.Control; break;
                case deText:
                    if (auto* label = qobject_cast<QLabel*>(widget))
                        EXPECT_EQ(Str(label->text()), d.Text) << what << " " << d.Control;
                    else
                        check(widget, TItemView{d.Text}, what + " " + d.Control);
                    break;
                // Any other effect is an on or off state, compared through check with only the On
                // flag set.
                default: check(widget, TItemView{{}, false, 0, 0, d.On}, what + " " + d.Control); break;
                }
            }
        }
    }
}

TEST_F(TGuiTest, MeasuredValuesAreSelectedCopiedReadAndGreyedLikeFields) {
    Start();
    QApplication::processEvents();
    TValueView& values = FForm->Values();
    TDataItemList& items = FForm->DataItems();
    // A negative power gives the cell a value and the rule's colour, which the grey check below
    // relies on.
    items.Items(FIndPowerL1)->SetValue(0, -1234.0);
    FForm->ItemUpdate(FIndPowerL1);
    const int cell = values.CellIndex("EDPowerL1");
    ASSERT_GE(cell, 0);
    EXPECT_EQ(values.CellText(cell).toStdString(), ItemView(items, FIndPowerL1).Text);

    // A click selects the value and Ctrl+C copies it.
    QApplication::clipboard()->clear();
    const QPoint at = values.CellRect(cell).center();
    // A click at the cell's centre selects it, and Ctrl+C sent to the view copies its text to the
    // clipboard.
    QMouseEvent press(QEvent::MouseButtonPress, at, values.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&values, &press);
    EXPECT_EQ(values.Selected(), cell);
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(&values, &copy);
    EXPECT_EQ(QApplication::clipboard()->text(), values.CellText(cell));
    // The arrow keys walk the values; the next one is copied.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&values, &right);
    EXPECT_EQ(values.Selected(), cell + 1);
    values.CopySelected();
    EXPECT_EQ(QApplication::clipboard()->text(), values.CellText(cell + 1));

    // Screen readers get every cell with its label's text and its value.
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(&values);
    ASSERT_NE(panel, nullptr);
    int named = 0;
    for (int i = 0; i < panel->childCount(); ++i) {
        QAccessibleInterface* child = panel->child(i);
        // Children that wrap an object are labels and indicators. Only the cells have no object,
        // and only they are counted.
        if (!child || child->object())
            continue; // the labels and indicators
        ++named;
        // The L1 cell is found by its value text, which is unique after setting -1234.
        if (child->text(QAccessible::Value) == values.CellText(cell)) {
            EXPECT_EQ(child->text(QAccessible::Name).toStdString(), "Výkon L1");
            EXPECT_TRUE(child->state().readOnly);
        }
        EXPECT_FALSE(child->text(QAccessible::Name).isEmpty());
        // Each cell's index in the panel must round-trip through indexOfChild.
        EXPECT_EQ(panel->indexOfChild(child), i);
    }
    // Exactly one object-less accessible child per value cell.
    EXPECT_EQ(named, values.CellCount());

    // Values that are not current are grey, as a disabled field's text; current ones have their
    // rule's colour again.
    ASSERT_TRUE(ItemView(items, FIndPowerL1).HasColour);
    values.SetCellEnabled(cell, false);
    EXPECT_EQ(values.CellColour(cell), values.palette().color(QPalette::Disabled, QPalette::Text));
    values.SetCellEnabled(cell, true);
    EXPECT_EQ(values.CellColour(cell).rgb() & 0xFFFFFFu, ItemView(items, FIndPowerL1).RGB);
}

TEST_F(TGuiTest, OpeningAFileOrRestoringDefaultsPutsEveryFieldToItsValue) {
    Start();
    Connect();
    const QString file = FDir->filePath("regulator.gvz");
    // Waits until the regulator's value has reached the power field, so the saved file holds read
    // values and not the defaults.
    ASSERT_TRUE(WaitFor([&] { return Text("EDPower1") == QString("%1 W").arg(I16(224 + 8)); }));
    FForm->SaveConfiguration(file.toStdString()); // what the items hold now
    // Edits that have not reached the items yet.
    const auto edit = [&] {
        W<QLineEdit>("EDName1")->setText("CHANGED");
        Leave("EDPower1", "800");
        Leave("EDTempFan", "31");
        Leave("EDTDTimeOn2", "3:33");
        W<QComboBox>("CoBPrio3")->setCurrentIndex(4);
    };
    const auto shows = [&](const char* AWhen) {
        TDataItemList& items = FForm->DataItems();
        for (int i = 0; i < MapItemCount; ++i) {
            auto* field = qobject_cast<QLineEdit*>(FForm->BoundControl(i));
            // Only parameter fields are compared, as measured values are not restored from a file.
            if (field && VariableMapRecords()[static_cast<size_t>(i)].Usage == iuParam)
                EXPECT_EQ(Str(field->text()), ItemView(items, i).Text) << AWhen << " " << Str(field->objectName());
        }
        EXPECT_EQ(W<QComboBox>("CoBPrio3")->currentIndex(), ItemView(items, FIndPrio3).Index) << AWhen;
    };
    edit();
    ASSERT_TRUE(FForm->LoadConfiguration(file.toStdString()));
    shows("after opening");
    EXPECT_NE(Text("EDName1"), "CHANGED");
    EXPECT_NE(Text("EDPower1"), "800 W");

    // Defaults are restored, then edited, then restored again, so the second restore must also
    // overwrite edits that came after the first.
    Click("BUSetDefaults");
    edit();
    Click("BUSetDefaults");
    shows("after the defaults");
    EXPECT_EQ(Text("EDPower1").toStdString(), "500 W");
    EXPECT_EQ(Text("EDName1").toStdString(), "");
}

TEST_F(TGuiTest, TandelFullPowerAndFunctionActOnTheItemsAtOnce) {
    Start();
    TDataItemList& items = FForm->DataItems();
    auto* td = W<QCheckBox>("CBTD1");
    ASSERT_FALSE(td->isChecked());
    EXPECT_FALSE(W<QLineEdit>("EDEnergyLimit1")->isEnabled());
    // Switching Tandel on sets the energy limit to 500 Wh at once and enables the fields that
    // depend on it.
    td->click();
    EXPECT_EQ(items.Items(FIndEnergyLimit1)->GetValue(0), 500);
    EXPECT_EQ(Text("EDEnergyLimit1").toStdString(), "500 Wh");
    EXPECT_TRUE(W<QLineEdit>("EDEnergyLimit1")->isEnabled());
    EXPECT_TRUE(W<QCheckBox>("CBFullPower1")->isEnabled());
    EXPECT_TRUE(W<QCheckBox>("CBTDTime1")->isEnabled());
    EXPECT_TRUE(W<QLineEdit>("EDTDTimeOff1")->isEnabled());

    W<QCheckBox>("CBFullPower1")->click();
    EXPECT_EQ(items.Items(FIndFullPower1)->GetValue(0), 1);
    // A limit below 500 Wh switches forced heating off together with full power.
    Leave("EDEnergyLimit1", "300");
    EXPECT_EQ(Text("EDEnergyLimit1").toStdString(), "0 Wh");
    EXPECT_FALSE(W<QLineEdit>("EDEnergyLimit1")->isEnabled());
    EXPECT_FALSE(td->isChecked());
    EXPECT_EQ(items.Items(FIndEnergyLimit1)->GetValue(0), 0);
    EXPECT_EQ(items.Items(FIndFullPower1)->GetValue(0), 0);

    // A limit above the signed 16-bit range shows as written and keeps forced heating on.
    td->click();
    // 60000 is beyond 32767, the top of the signed 16-bit range.
    Leave("EDEnergyLimit1", "60000");
    // FormToItems writes the form into the items, and the forced update makes ItemUpdate refresh
    // the field from them.
    FForm->FormToItems();
    items.Items(FIndEnergyLimit1)->SetForceUpdate(true);
    FForm->ItemUpdate(FIndEnergyLimit1);
    EXPECT_EQ(Text("EDEnergyLimit1").toStdString(), "60000 Wh");
    EXPECT_TRUE(td->isChecked());

    // Triac 1 switched to relay: delays shown, maximum and full power hidden.
    auto* func = W<QComboBox>("CoBFunc1");
    ASSERT_EQ(func->currentIndex(), 1);
    EXPECT_TRUE(W<QLineEdit>("EDTimeOn1")->isHidden());
    // setCurrentIndex does not emit activated, which only user choices emit, so the signal is sent
    // by hand to reach the items.
    func->setCurrentIndex(0);
    emit func->activated(0);
    EXPECT_EQ(items.Items(FIndFunc1)->GetValue(0), 0);
    EXPECT_FALSE(W<QLineEdit>("EDTimeOn1")->isHidden());
    EXPECT_FALSE(W<QLabel>("LBTimeOff1")->isHidden());
    EXPECT_TRUE(W<QLineEdit>("EDMaxPower1")->isHidden());
    EXPECT_TRUE(W<QCheckBox>("CBFullPower1")->isHidden());
    EXPECT_FALSE(W<QComboBox>("CoBFunc3")->isEnabled());
}

TEST_F(TGuiTest, PrioritiesAreCheckedPerPhaseBeforeWriting) {
    Start();
    struct TCase {
        int Prio[4];
        int Phase[4];
        bool Sum;
        bool Passes;
    };
    // Each case gives the priority and phase combo index of outputs 1 to 4, whether the sum is
    // regulated, and the expected result. For example, priorities 1, 2, 4 skip 3 and fail.
    const TCase cases[] = {
        {{1, 1, 0, 0}, {0, 0, 0, 0}, false, false}, // two "first" on L1
        {{1, 1, 0, 0}, {0, 1, 0, 0}, false, true},  // on L1 and L2
        {{1, 2, 4, 0}, {0, 0, 0, 0}, false, false}, // a gap
        {{2, 0, 0, 0}, {0, 0, 0, 0}, false, false}, // the run must start with "first"
        {{1, 1, 0, 0}, {0, 1, 0, 0}, true, false},  // phases not distinguished on the sum
        {{0, 0, 0, 0}, {0, 1, 2, 0}, false, true},
        {{1, 2, 3, 4}, {2, 2, 2, 2}, true, true},
    };
    for (const TCase& c : cases) {
        for (int n = 0; n < 4; ++n) {
            W<QComboBox>(("CoBPrio" + std::to_string(n + 1)).c_str())->setCurrentIndex(c.Prio[n]);
            W<QComboBox>(("CoBPhase" + std::to_string(n + 1)).c_str())->setCurrentIndex(c.Phase[n]);
        }
        // RegSetup index 1 is the sum regulation, on which phases are not told apart.
        W<QComboBox>("CoBRegSetup")->setCurrentIndex(c.Sum ? 1 : 0);
        EXPECT_EQ(FForm->CheckPriorities(), c.Passes) << c.Prio[0] << c.Prio[1] << c.Prio[2] << c.Prio[3];
    }
    // A refused check shows the message and queues nothing.
    W<QComboBox>("CoBRegSetup")->setCurrentIndex(0);
    // After the last case, priorities 2, 2, 3, 4 on one phase with the sum off: two outputs share
    // a priority and no run starts at first, so the check fails.
    W<QComboBox>("CoBPrio1")->setCurrentIndex(2);
    const int queued = FForm->Thread()->CommandCount();
    FForm->ACWriteExecute();
    ASSERT_EQ(FRequests.size(), 1u);
    EXPECT_EQ(FRequests[0].Text, MsgErrPriorities.Get());
    EXPECT_EQ(FRequests[0].Icon, miStop);
    EXPECT_FALSE(FForm->Writing());
    // An unchanged command count shows that the refused write queued no command.
    EXPECT_EQ(FForm->Thread()->CommandCount(), queued);
}

TEST_F(TGuiTest, MessagesWithTheirOwnLinesShowOneRowPerLine) {
    // The real box: the offscreen screen is 800 px wide, so the box wraps anything wider than
    // 400 px, which the priority message's lines are.
    SetMessageBoxHook({});
    const struct {
        std::string Text;
        bool Rows;
    } cases[] = {
        {MsgErrPriorities.Get(), true},
        {"one line that the box may wrap as it likes", false},
    };
    for (const auto& c : cases) {
        RunModalDialog<TMsgButton>([&] { return MessageDlg(nullptr, c.Text, miStop, mbOK); }, [&](QDialog& ABox) {
            auto* label = ABox.findChild<QLabel*>("qt_msgbox_label");
            ASSERT_NE(label, nullptr);
            if (c.Rows) {
                // Six rows as written, none wrapped into two.
                EXPECT_EQ(label->height() / QFontMetrics(label->font()).lineSpacing(), 6) << label->height();
            } else {
                // A single line is passed to the label unchanged.
                EXPECT_EQ(label->text().toStdString(), c.Text);
            }
            ABox.accept();
        });
    }
}

TEST_F(TGuiTest, ExpertDialogStaysOnASmallScreenWithItsOkButtonInView) {
    // The offscreen screen (800x600) is narrower than the two columns in German: they scroll.
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(qgetenv("TRELLION_BIN_DIR")) + "/german.xml",
                            FDir->filePath("german.xml")));
    TMainFormSetup setup = Setup();
    setup.PrimaryLanguage = 7;
    Start(setup);
    TExpertForm& expert = FForm->ExpertForm();
    expert.show();
    QCoreApplication::processEvents();
    const QRect available = expert.screen()->availableGeometry();
    const QRect frame = expert.frameGeometry();
    EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                           << frame.height() << " on " << available.width() << "x"
                                           << available.height();
    // The OK button's rectangle in expert-form coordinates, which must lie within the form's own
    // rect.
    const QRect ok(expert.BUOk->mapTo(&expert, QPoint(0, 0)), expert.BUOk->size());
    EXPECT_TRUE(expert.BUOk->isVisible());
    EXPECT_TRUE(expert.rect().contains(ok));
    expert.hide();
}

TEST_F(TGuiTest, TheWheelChangesAComboOnlyOnceItHasTheFocus) {
    Start();
    FForm->show();
    FForm->activateWindow();
    // The window is made active so that setFocus below can give the combo focus.
    QApplication::setActiveWindow(FForm.get());
    auto* combo = W<QComboBox>("CoBPrio1");
    combo->setCurrentIndex(1);
    auto turn = [combo] {
        const QPointF at(combo->width() / 2.0, combo->height() / 2.0);
        // A delta of -120 is one wheel notch toward the user, which moves a combo to its next
        // index.
        QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &wheel);
    };
    EXPECT_EQ(combo->focusPolicy(), Qt::StrongFocus);
    turn();
    // Without focus, a StrongFocus combo ignores the wheel, so the index stays 1.
    EXPECT_EQ(combo->currentIndex(), 1) << "a passing wheel changed the priority";
    combo->setFocus();
    ASSERT_TRUE(combo->hasFocus());
    turn();
    EXPECT_EQ(combo->currentIndex(), 2);
}

TEST_F(TGuiTest, CancelledDriverConfigurationQueuesNothing) {
    Start();
    std::vector<TComCommandCode> completed;
    // Records each completed command, so the test can tell whether a reopen ran.
    FForm->OnCommand = [&](TComCommandCode ACommand, int32_t) { completed.push_back(ACommand); };
    bool dialogShown = false;
    // The driver's own dialog is modal; cancel it as a user would.
    QTimer::singleShot(50, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialogShown = true;
            dialog->reject();
        }
    });
    Click("BUConfig");
    EXPECT_TRUE(dialogShown);
    // Commands run in order: once a later one has completed, a reopen would have, too.
    FForm->ACDisconnectExecute();
    ASSERT_TRUE(WaitFor([&] { return !completed.empty() && completed.back() == ccDisconnect; }));
    EXPECT_EQ(std::count(completed.begin(), completed.end(), ccReopen), 0);
}

TEST_F(TGuiTest, DefaultsAreRestoredAfterTheQuestion) {
    Start();
    TDataItemList& items = FForm->DataItems();
    items.Items(FIndFunc1)->SetValue(0, 0);
    items.Items(FIndPrio2)->SetValue(0, 3);
    Leave("EDPower1", "900");
    W<QCheckBox>("CBTDTime1")->setChecked(true);

    // Answering No leaves everything as it was. The priority combo still showing 3 shows that
    // nothing was restored.
    FAnswer = mbNo;
    Click("BUSetDefaults");
    ASSERT_EQ(FRequests.size(), 1u);
    EXPECT_EQ(FRequests[0].Text, "Chcete obnovit výchozí nastavení?");
    EXPECT_EQ(FRequests[0].Buttons, unsigned(mbYes | mbNo));
    EXPECT_EQ(FRequests[0].Icon, miQuestion);
    EXPECT_EQ(W<QComboBox>("CoBPrio2")->currentIndex(), 3);

    FAnswer = mbYes;
    Click("BUSetDefaults");
    EXPECT_EQ(W<QComboBox>("CoBFunc1")->currentIndex(), 1);
    EXPECT_EQ(W<QComboBox>("CoBFunc3")->currentIndex(), 0);
    EXPECT_EQ(W<QComboBox>("CoBPrio2")->currentIndex(), 0);
    EXPECT_EQ(Text("EDPower1").toStdString(), "500 W");
    EXPECT_EQ(Text("EDTempFan").toStdString(), "36 °C");
    EXPECT_EQ(Text("EDPowerOffset").toStdString(), "-100 W");
    EXPECT_TRUE(W<QCheckBox>("CBTDTime1")->isChecked());
}

TEST_F(TGuiTest, ConfigurationFilesRoundTripThroughTheWindow) {
    Start();
    const QString file = FDir->filePath("cfg.gvz");
    std::vector<std::string> filters;
    FForm->SetFileDialogHook([&](bool, const std::string& AFilter, const std::string&) {
        filters.push_back(AFilter);
        return file.toStdString();
    });
    // The name mixes a non-ASCII letter with characters XML must escape, so it checks writing and
    // reading back.
    W<QLineEdit>("EDName1")->setText(QString::fromUtf8("Čep&'<"));
    W<QComboBox>("CoBPrio2")->setCurrentIndex(2);
    Leave("EDTempFan", "33");
    Click("BUSave");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Konfigurace byla uložena."});

    // SetDefaults restores without the question, so the loaded values below can only come from the
    // file.
    FForm->SetDefaults();
    EXPECT_EQ(Text("EDName1"), "");
    Click("BULoad");
    EXPECT_EQ(Messages().back(), "Konfigurace byla načtena.");
    EXPECT_EQ(Text("EDName1"), QString::fromUtf8("Čep&'<"));
    EXPECT_EQ(W<QComboBox>("CoBPrio2")->currentIndex(), 2);
    EXPECT_EQ(Text("EDTempFan").toStdString(), "33 °C");
    // Both the save and the open dialog get the same configuration filter.
    EXPECT_EQ(filters, std::vector<std::string>(2, "Konfigurace Gravon (*.gvz)|*.gvz"));

    // Names in capitals still match; a missing element leaves its item alone.
    QString text = ReadFile(file);
    // Removes the Prio2 element with its leading whitespace.
    text.remove(QRegularExpression("\\s*<Prio2>[^<]*</Prio2>"));
    // Matches opening and closing tags by name only. The XML declaration and tags with attributes
    // do not match and stay as written.
    const QRegularExpression tag("</?([A-Za-z0-9_]+)>");
    QString upper;
    qsizetype last = 0;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text up to the tag name, then the upper-cased name. For example,
        // <Power1>500</Power1> becomes <POWER1>500</POWER1>.
        upper += text.mid(last, m.capturedStart(1) - last) + m.captured(1).toUpper();
        last = m.capturedEnd(1);
    }
    upper += text.mid(last);
    WriteFile(file, upper);
    FForm->SetDefaults();
    // Prio2 is set to 1 before loading. With its element gone, it must still be 1 afterwards.
    FForm->DataItems().Items(FIndPrio2)->SetValue(0, 1);
    EXPECT_TRUE(FForm->LoadConfiguration(file.toStdString()));
    EXPECT_EQ(Text("EDName1"), QString::fromUtf8("Čep&'<"));
    EXPECT_EQ(Text("EDTempFan").toStdString(), "33 °C");
    EXPECT_EQ(W<QComboBox>("CoBPrio2")->currentIndex(), 1);

    // Another document is refused and changes nothing.
    WriteFile(file, "<?xml version=\"1.0\"?><trellion_settings><Power1>42</Power1></trellion_settings>");
    FRequests.clear();
    EXPECT_FALSE(FForm->LoadConfiguration(file.toStdString()));
    ASSERT_EQ(FRequests.size(), 1u);
    EXPECT_EQ(FRequests[0].Text, "Soubor neobsahuje platnou konfiguraci dat.");
    EXPECT_EQ(FRequests[0].Icon, miStop);
    // The power field keeps the 500 W left by SetDefaults above.
    EXPECT_EQ(Text("EDPower1").toStdString(), "500 W");
}

TEST_F(TGuiTest, SettingsKeepFoldersLanguageAndDriversBetweenRuns) {
    Start();
    QDir(FDir->path()).mkpath("opened");
    QDir(FDir->path()).mkpath("saved");
    const QString saved = FDir->filePath("saved/a.gvz");
    const QString opened = FDir->filePath("opened/a.gvz");
    // Saves go to the saved folder and opens come from the opened folder, so each folder setting
    // can be told apart.
    FForm->SetFileDialogHook([&](bool ASave, const std::string&, const std::string&) {
        return (ASave ? saved : opened).toStdString();
    });
    Click("BUSave");
    // The opened folder gets a copy of the saved file so that the load succeeds.
    QFile::copy(saved, opened);
    Click("BULoad");
    // Language index 1 is English, as the settings check below shows.
    W<QComboBox>("CoBLanguage")->setCurrentIndex(1);
    Click("BUClose");
    EXPECT_EQ(FRequests.back().Text, "Ukončit Trellion?");
    EXPECT_EQ(FRequests.back().Icon, miQuestion);
    FForm.reset();

    const QString settings = ReadFile(FDir->filePath("trellion.xml"));
    // Folders are stored with a trailing slash.
    EXPECT_TRUE(settings.contains("<open_folder>" + FDir->filePath("opened/") + "</open_folder>")) << settings.toStdString();
    EXPECT_TRUE(settings.contains("<save_folder>" + FDir->filePath("saved/") + "</save_folder>"));
    EXPECT_TRUE(settings.contains("<language>english</language>"));
    EXPECT_TRUE(settings.contains(QString("<path>%1</path>").arg(FERROLINK_PATH)));
    EXPECT_TRUE(settings.contains("<usb_ftdi_driver_configuration>"));

    // The next run starts its dialogs there and keeps the language; leaving by the close box
    // keeps the language read at start.
    FreeComThreads();
    Start();
    std::string openFolder;
    // Records the folder the open dialog starts in. The empty result stands for a cancelled
    // dialog, so nothing is loaded.
    FForm->SetFileDialogHook([&](bool, const std::string&, const std::string& AFolder) {
        openFolder = AFolder;
        return std::string();
    });
    Click("BULoad");
    EXPECT_EQ(openFolder, FDir->filePath("opened/").toStdString());
    EXPECT_EQ(FForm->Language(), "english");
    // The language is changed to index 2 before closing. The file must still hold English
    // afterwards.
    W<QComboBox>("CoBLanguage")->setCurrentIndex(2);
    CloseForm();
    EXPECT_TRUE(ReadFile(FDir->filePath("trellion.xml")).contains("<language>english</language>"));
}

TEST_F(TGuiTest, BrokenSettingsFileIsLoggedAndStartUpCompletes) {
    // A closing tag before any opening one makes the file unreadable as XML.
    WriteFile(FDir->filePath("trellion.xml"), "</trellion_settings><language>english</language>");
    Start();
    EXPECT_TRUE(FForm->Loaded());
    // The broken file gives exactly one error line in the log and no message box. Start-up
    // continues with no language set.
    ASSERT_EQ(FForm->LogForm().Lines().size(), 1);
    EXPECT_TRUE(FForm->LogForm().Lines()[0].contains("[Chyba]"));
    EXPECT_EQ(FForm->Language(), "");
    EXPECT_TRUE(FRequests.empty());
}

TEST_F(TGuiTest, UnwritableSettingsFileIsReportedAndTheProgramStillEnds) {
    TMainFormSetup setup = Setup();
    ASSERT_TRUE(QDir(FDir->path()).mkpath("taken"));
    // The settings path is a folder, so writing the settings at exit fails.
    setup.SettingsFile = FDir->filePath("taken").toStdString(); // a folder, not a file
    Start(setup);
    ASSERT_TRUE(FForm->Loaded());
    EXPECT_TRUE(FForm->close());
    // The exit question comes first, then the stop message about the failed write, and the window
    // still closes.
    ASSERT_EQ(FRequests.size(), 2u);
    EXPECT_EQ(FRequests[0].Text, "Ukončit Trellion?");
    EXPECT_EQ(FRequests[1].Icon, miStop);
    EXPECT_FALSE(FRequests[1].Text.empty());
    EXPECT_FALSE(FForm->isVisible());
}

TEST_F(TGuiTest, ToolkitDialogsSpeakTheProgramsLanguage) {
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(qgetenv("TRELLION_BIN_DIR")) + "/german.xml",
                            FDir->filePath("german.xml")));
    // The primary languages of a Czech and a German system; standard buttons of file dialogs and
    // messages come from the toolkit's own translations.
    const std::pair<int, const char*> cases[] = {{5, "Zrušit"}, {7, "Abbrechen"}};
    for (const auto& [primary, cancel] : cases) {
        TMainFormSetup setup = Setup();
        setup.PrimaryLanguage = primary;
        Start(setup);
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), cancel)
            << "primary language " << primary;
        CloseForm();
        FreeComThreads();
        QFile::remove(FDir->filePath("trellion.xml")); // it keeps the language
    }
}

TEST_F(TGuiTest, EnglishLanguageFileReplacesCaptionsAndMessages) {
    const QString source = QString::fromLocal8Bit(qgetenv("TRELLION_BIN_DIR")) + "/english.xml";
    ASSERT_TRUE(QFile::copy(source, FDir->filePath("english.xml"))) << source.toStdString();
    TXml english;
    english.LoadFromFile(source.toStdString());
    const TXmlNode* root = english.Nodes().FindNode("trellion_language_set");
    ASSERT_NE(root, nullptr);
    // Looks up a language key's display text in the English file, or gives an empty string when
    // the key is missing.
    auto key = [root](const char* AKey) {
        const TXmlNode* node = root->Children().FindNode(AKey);
        return node ? node->AsDisplayString() : std::string();
    };

    TMainFormSetup setup = Setup();
    // Without settings, the system language chooses the English file.
    setup.PrimaryLanguage = 9; // an English system without settings
    Start(setup);
    EXPECT_EQ(FForm->Language(), "english");
    EXPECT_EQ(W<QAbstractButton>("BUConnect")->text().toStdString(), key("connect"));
    EXPECT_EQ(W<QLabel>("LBPowerL1")->text().toStdString(), key("power_l1"));
    EXPECT_EQ(W<QComboBox>("CoBPrio3")->itemText(1).toStdString(), key("prio_1"));
    EXPECT_EQ(W<QComboBox>("CoBLanguage")->currentIndex(), 1);
    EXPECT_EQ(FForm->ExpertForm().windowTitle().toStdString(), key("exp_caption"));
    Click("BUSetDefaults");
    ASSERT_EQ(FRequests.size(), 1u);
    EXPECT_EQ(FRequests[0].Text, key("query_setdefaults"));
    EXPECT_EQ(MessageButtonText(mbYes), key("btn_yes"));
    // The connection status text is set later than the captions, so the test waits for it.
    EXPECT_TRUE(WaitFor([&] { return W<QLabel>("PNConnText")->text().toStdString() == key("inf_disconnected"); }));
}

TEST_F(TGuiTest, LogWindowCollectsErrorsAndWarningsNewestFirst) {
    Start();
    TLogForm& log = FForm->LogForm();
    // A warning alone does not open the log window; the error that follows does.
    FForm->LogMessage(lgWarning, "first");
    EXPECT_FALSE(log.isVisible());
    FForm->LogMessage(lgError, "second");
    EXPECT_TRUE(log.isVisible());
    const QStringList lines = log.Lines();
    ASSERT_EQ(lines.size(), 2);
    // The newest line comes first: a two-digit date and time, then the error tag and the text.
    const QRegularExpression line("^\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d: \\[Chyba\\] second$");
    EXPECT_TRUE(line.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8("[Varování] first")));
    // The newest line is also the current row.
    EXPECT_EQ(W<QListWidget>("LBLog")->currentRow(), 0);

    const QString file = FDir->filePath("a.log");
    FForm->LogMessage(lgWarning, "Chyba č.");
    EXPECT_TRUE(log.SaveToFile(file).isEmpty());
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // Three lines, each ended by CR LF.
    EXPECT_EQ(bytes.count("\r\n"), 3);
    // The file is written in a single-byte code page, not in UTF-8.
    EXPECT_TRUE(bytes.contains("Chyba \xe8.\r\n")); // the code page's "č"
    saved.close();
    Click("BUClear");
    EXPECT_TRUE(log.SaveToFile(file).isEmpty());
    // After clearing, saving writes an empty file and reports no error.
    EXPECT_EQ(QFile(file).size(), 0);
}

TEST_F(TGuiTest, ProgressWindowStacksOneFramePerAction) {
    TProgressForm progress;
    // Each action name gets its own frame; the window shows while at least one frame is left.
    progress.Start("a", true, 3, "A");
    progress.Start("b", true, 10, "B");
    EXPECT_EQ(progress.FrameCount(), 2);
    EXPECT_TRUE(progress.isVisible());
    const int twoHigh = progress.height();
    for (int i = 0; i < 3; ++i)
        progress.Advance("a", 0);
    EXPECT_EQ(progress.Frame("a")->Bar()->value(), 3);
    progress.Advance("b", 7);
    EXPECT_EQ(progress.Frame("b")->Bar()->value(), 7);
    progress.Stop("a");
    EXPECT_EQ(progress.Frame("a"), nullptr);
    EXPECT_EQ(progress.FrameCount(), 1);
    // Removing a frame shrinks the window to fit the frames left.
    EXPECT_LT(progress.height(), twoHigh);
    EXPECT_TRUE(progress.isVisible());
    // Unknown action names are ignored by both Stop and Advance.
    progress.Stop("missing");
    progress.Advance("missing", 1);
    progress.Stop("b");
    EXPECT_EQ(progress.FrameCount(), 0);
    EXPECT_FALSE(progress.isVisible());
}

TEST_F(TGuiTest, ShortcutLettersAreUniqueInEveryWindowAndLanguage) {
    const QString bin = QString::fromLocal8Bit(qgetenv("TRELLION_BIN_DIR"));
    for (const char* file : {"english.xml", "german.xml"})
        ASSERT_TRUE(QFile::copy(bin + "/" + file, FDir->filePath(file))) << file;
    // Czech is built in; the primary languages of an English and a German system load the files.
    for (int primary : {5, 9, 7}) {
        TMainFormSetup setup = Setup();
        setup.PrimaryLanguage = primary;
        Start(setup);
        for (QWidget* window : std::initializer_list<QWidget*>{FForm.get(), &FForm->ExpertForm(), &FForm->LogForm()}) {
            std::map<QChar, QString> letters;
            for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
                const QString text = button->text();
                // An ampersand followed by anything but another ampersand marks the shortcut
                // letter. A doubled ampersand shows a literal one.
                const qsizetype at = text.indexOf(QRegularExpression("&[^&]"));
                if (at < 0)
                    continue;
                // Letters are lower-cased because Alt shortcuts ignore case, so a and A clash.
                const QChar letter = text[at + 1].toLower();
                // emplace fails on a letter already taken, and the message names both buttons'
                // texts.
                const auto [it, added] = letters.emplace(letter, text);
                EXPECT_TRUE(added) << "language " << primary << ", " << Str(window->objectName()) << ": \""
                                   << Str(text) << "\" and \"" << Str(it->second) << "\" share Alt+"
                                   << Str(QString(letter));
            }
        }
        CloseForm();
        FreeComThreads();
        QFile::remove(FDir->filePath("trellion.xml")); // it keeps the language
    }
}
