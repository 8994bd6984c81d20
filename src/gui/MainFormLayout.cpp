// The main window's controls: groups, the output columns (one table, one loop) and actions.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "BuiltInTexts.h"
#include "DisplayRules.h"
#include "LedPictures.h"
#include "LinkStatusBar.h"
#include "MainForm.h"
#include "ValueView.h"
#include "VariableMap.h"

namespace {
// Captions come from the main form's built-in text table, keyed by the control's object name.
QString Caption(const std::string& AName) { return BuiltInCaption(lfMain, AName); }

template <typename T> T* Named(QWidget* AParent, const std::string& AName) { return NamedWidget<T>(AParent, AName); }

QLabel* Label(QWidget* AParent, const std::string& AName, const char* AText = nullptr) {
    auto* label = Named<QLabel>(AParent, AName);
    // Only a null AText falls back to the table; an empty string, as LBTimeSync passes, leaves the
    // label blank.
    label->setText(AText ? QString::fromUtf8(AText) : Caption(AName));
    return label;
}

QLabel* Heading(QWidget* AParent, const std::string& AName) {
    QLabel* label = Label(AParent, AName);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QComboBox* Combo(QWidget* AParent, const std::string& AName) {
    auto* combo = Named<QComboBox>(AParent, AName);
    // The entries come from the built-in table for this name, and the first one is selected.
    combo->addItems(BuiltInItems(lfMain, AName));
    combo->setCurrentIndex(0);
    return combo;
}

// Wide enough for ASample in the field's own font, at any scaling.
void FitWidth(QLineEdit* AEdit, const char* ASample) {
    // The width follows the field's own font metrics, so it grows and shrinks with that font.
    AEdit->setFixedWidth(AEdit->fontMetrics().horizontalAdvance(QString::fromUtf8(ASample)) + 16);
}

// A cell of the value view, as wide as a field for the widest value and named for its label.
QLayoutItem* AddValueCell(TValueView* AView, const std::string& AName, QLabel* ALabel) {
    // Every value cell is sized for this one sample, so all value columns share a single width.
    return AView->AddCell(AName, ALabel, QString::fromUtf8("-32768 Wh"));
}

QLabel* Led(QWidget* AParent, const std::string& AName, const QPixmap& AOff) {
    auto* image = Named<QLabel>(AParent, AName);
    image->setPixmap(AOff);
    // The label is fixed to the size of the off picture, so the layout is sized by that picture.
    image->setFixedSize(AOff.size());
    return image;
}

// A framed group with its heading above.
QWidget* Group(QWidget* AParent, const std::string& APanel, const std::string& AHeading, QLayout* AContent,
              QFrame* AFrame = nullptr) {
    auto* box = new QWidget(AParent);
    auto* outer = new QVBoxLayout(box);
    outer->setContentsMargins(0, 0, 0, 0);
    if (!AHeading.empty())
        outer->addWidget(Heading(box, AHeading));
    // When a frame is passed, as BuildMeasurements passes FValues, it becomes the panel and APanel
    // is not used; otherwise a new frame named APanel is made.
    QFrame* panel = AFrame ? AFrame : Named<QFrame>(box, APanel);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setLayout(AContent);
    outer->addWidget(panel);
    return box;
}

// For example, N("EDName", 3) gives "EDName3"; every numbered control name is built this way.
std::string N(const char* APrefix, int AOutput) { return APrefix + std::to_string(AOutput); }

// The rows of an output column. A row has a label cell and a field cell; the field may hold
// two edits. Rows marked TriacsOnly are empty in the relay columns.
enum TCellKind { ckNone, ckLabel, ckCheck, ckCombo, ckEdit, ckTwoEdits, ckButton };
// LabelName and FieldName are prefixes that get the output number appended; FieldName2 is used
// only by ckTwoEdits rows.
struct TColumnRow {
    TCellKind LabelKind;
    const char* LabelName;
    const char* LabelText; // fixed caption without a language key; null: the key table's
    TCellKind FieldKind;
    const char* FieldName;
    const char* FieldName2;
    bool TriacsOnly;
};
// Each entry is one grid row in every column. A TriacsOnly row still takes up its row in the relay
// columns, so rows line up across all the columns.
const TColumnRow ColumnRows[] = {
    {ckLabel, "LBFunc", nullptr, ckCombo, "CoBFunc", nullptr, false},
    {ckLabel, "LBName", nullptr, ckEdit, "EDName", nullptr, false},
    {ckLabel, "LBPrio", nullptr, ckCombo, "CoBPrio", nullptr, false},
    {ckLabel, "LBPhase", nullptr, ckCombo, "CoBPhase", nullptr, false},
    {ckLabel, "LBPower", nullptr, ckEdit, "EDPower", nullptr, false},
    {ckLabel, "LBMaxPower", nullptr, ckEdit, "EDMaxPower", nullptr, true},
    {ckLabel, "LBTimeOn", nullptr, ckEdit, "EDTimeOn", nullptr, false},
    {ckLabel, "LBTimeOff", nullptr, ckEdit, "EDTimeOff", nullptr, false},
    {ckCheck, "CBTD", "Tandel:", ckEdit, "EDEnergyLimit", nullptr, false},
    {ckNone, nullptr, nullptr, ckCheck, "CBFullPower", nullptr, true},
    {ckCheck, "CBTDTime", nullptr, ckTwoEdits, "EDTDTimeOn", "EDTDTimeOff", false},
    {ckNone, nullptr, nullptr, ckButton, "BUTest", nullptr, false},
};

// ckNone and ckTwoEdits fall through to nullptr; BuildOutputs builds two-edit rows itself and
// never passes ckNone here.
QWidget* Cell(QWidget* AParent, TCellKind AKind, const std::string& AName, const char* AText) {
    switch (AKind) {
    case ckLabel: return Label(AParent, AName, AText);
    case ckCheck: {
        auto* box = Named<QCheckBox>(AParent, AName);
        box->setText(AText ? QString::fromUtf8(AText) : Caption(AName));
        return box;
    }
    case ckCombo: {
        // As wide as the longest entry ("plynulá reg."), also after a language file replaced them.
        QComboBox* combo = Combo(AParent, AName);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return combo;
    }
    case ckEdit: {
        auto* edit = Named<QLineEdit>(AParent, AName);
        FitWidth(edit, "10000 Wh");
        return edit;
    }
    case ckButton: {
        auto* button = Named<QPushButton>(AParent, AName);
        button->setText("TEST");
        // Test buttons can be checked so that their pressed state can show a value; BuildControls
        // undoes the toggle that a click makes on its own.
        button->setCheckable(true);
        return button;
    }
    default: return nullptr;
    }
}
} // namespace

// AName names the action and also keys its caption. Adding the action to the window lets its
// shortcut work without a menu, and an empty shortcut is not set.
QAction* TMainForm::AddAction(const char* AName, const QKeySequence& AShortcut, std::function<void()> AExecute) {
    auto* action = new QAction(Caption(AName), this);
    action->setObjectName(AName);
    if (!AShortcut.isEmpty())
        action->setShortcut(AShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this, [AExecute = std::move(AExecute)] { AExecute(); });
    return action;
}

namespace {
// A push button that shows, enables and runs an action.
void BindButton(QPushButton* AButton, QAction* AAction) {
    // sync copies the action's text and enabled state. It runs once right away and again on each
    // changed signal, so the button follows later changes to the action.
    auto sync = [AButton, AAction] {
        AButton->setText(AAction->text());
        AButton->setEnabled(AAction->isEnabled());
    };
    QObject::connect(AAction, &QAction::changed, AButton, sync);
    // A click triggers the action, so the button and the shortcut run the same handler.
    QObject::connect(AButton, &QPushButton::clicked, AAction, &QAction::trigger);
    sync();
}
} // namespace

QWidget* TMainForm::BuildConnection() {
    auto* grid = new QGridLayout;
    auto* connect = Named<QPushButton>(this, "BUConnect");
    auto* disconnect = Named<QPushButton>(this, "BUDisconnect");
    BindButton(connect, FACConnect);
    BindButton(disconnect, FACDisconnect);
    // The auto-filled background lets the label's palette colour show across the whole 24×24
    // square.
    auto* run = Named<QLabel>(this, "PNConnRun");
    run->setFixedSize(24, 24);
    run->setAlignment(Qt::AlignCenter);
    run->setAutoFillBackground(true);
    run->setFrameShape(QFrame::Panel);
    auto* text = Named<QLabel>(this, "PNConnText");
    text->setAutoFillBackground(true);
    text->setFrameShape(QFrame::Panel);
    text->setMinimumWidth(160);
    FCoBDriver = Named<QComboBox>(this, "CoBDriver");
    // activated is emitted only on the user's choice, so setting the index from code does not call
    // CoBDriverChange.
    QObject::connect(FCoBDriver, &QComboBox::activated, this, [this](int AIndex) { CoBDriverChange(AIndex); });
    auto* config = Named<QPushButton>(this, "BUConfig");
    BindButton(config, FACConfig);
    auto* log = Named<QPushButton>(this, "BuLog");
    log->setText(Caption("BuLog"));
    auto* expert = Named<QPushButton>(this, "BUExpert");
    expert->setText(Caption("BUExpert"));
    // Connect spans two columns beside Disconnect. The run square and the text share row 1, and
    // the driver and config controls span all three columns.
    grid->addWidget(connect, 0, 0, 1, 2);
    grid->addWidget(disconnect, 0, 2);
    grid->addWidget(run, 1, 0);
    grid->addWidget(text, 1, 1, 1, 2);
    grid->addWidget(FCoBDriver, 2, 0, 1, 3);
    grid->addWidget(config, 3, 0, 1, 3);
    auto* diagnose = Named<QPushButton>(this, "BUDiagnose");
    diagnose->setText(Caption("BUDiagnose"));
    grid->addWidget(log, 4, 0, 1, 2);
    grid->addWidget(expert, 4, 2);
    grid->addWidget(diagnose, 5, 0, 1, 3);
    // The empty heading gives this group no heading label.
    return Group(this, "PNConnection", "", grid);
}

QWidget* TMainForm::BuildInputs() {
    auto* grid = new QGridLayout;
    grid->addWidget(Label(this, "LBRegSetup"), 0, 0);
    grid->addWidget(Combo(this, "CoBRegSetup"), 0, 1);
    // Rows 1 to 3 hold the three input directions, named with suffixes 1 to 3; the stretch on row
    // 4 keeps them at the top.
    for (int i = 1; i <= 3; ++i) {
        grid->addWidget(Label(this, N("LBIDir", i)), i, 0);
        grid->addWidget(Combo(this, N("CoBIDir", i)), i, 1);
    }
    grid->setRowStretch(4, 1);
    return Group(this, "PNInputs", "LBInputSettings", grid);
}

QWidget* TMainForm::BuildErrors() {
    auto* grid = new QGridLayout;
    int row = 0;
    // There is one LED and one label per error bit, in ErrorBits order, and each LED starts with
    // the off picture.
    for (const TErrorBit& bit : ErrorBits()) {
        grid->addWidget(Led(this, bit.Indicator, LedPicture(false)), row, 0);
        grid->addWidget(Label(this, bit.Label), row, 1);
        ++row;
    }
    return Group(this, "PNErrors", "LBErrors", grid);
}

QWidget* TMainForm::BuildMeasurements() {
    // Labels and indicators stay widgets (the language file names them); the values are cells of
    // the panel itself.
    FValues = new TValueView(this);
    FValues->setObjectName("PNMeas");
    auto* grid = new QGridLayout;
    // The label goes at AColumn and its value cell at AColumn + 1 in the same row.
    const auto value = [&](QLabel* ALabel, const std::string& AName, int ARow, int AColumn) {
        grid->addWidget(ALabel, ARow, AColumn);
        grid->addItem(AddValueCell(FValues, AName, ALabel), ARow, AColumn + 1);
    };
    const char* const phases[] = {"PowerL1", "PowerL2", "PowerL3", "PowerSum"};
    // For i = 0 the row holds LBPowerL1/EDPowerL1 in columns 0 and 1, LBActPower1 in column 2, the
    // IMTD1 LED in column 3, EDActPower1 in column 4 (tied to the label in column 2 across the
    // LED), and LBActEnergy1/EDActEnergy1 in columns 5 and 6.
    for (int i = 0; i < 4; ++i) {
        value(Label(FValues, std::string("LB") + phases[i]), std::string("ED") + phases[i], i, 0);
        QLabel* load = Label(FValues, N("LBActPower", i + 1));
        grid->addWidget(load, i, 2);
        grid->addWidget(Led(FValues, N("IMTD", i + 1), LedPicture(false)), i, 3);
        grid->addItem(AddValueCell(FValues, N("EDActPower", i + 1), load), i, 4);
        value(Label(FValues, N("LBActEnergy", i + 1)), N("EDActEnergy", i + 1), i, 5);
    }
    // Row 4 follows the same column plan: temperature at 0 and 1, the time cell at 4 with its
    // label at 2, and the firmware version at 5 and 6.
    value(Label(FValues, "LBTemp"), "EDTemp", 4, 0);
    QLabel* time = Label(FValues, "LBTime");
    grid->addWidget(time, 4, 2);
    grid->addItem(AddValueCell(FValues, "EDTime", time), 4, 4);
    value(Label(FValues, "LBFWVersion"), "EDFWVersion", 4, 5);
    grid->addWidget(Led(FValues, "IMTimeSync", LedPicture(false)), 5, 3);
    // The time-sync text starts empty and spans columns 4 to 6, beside its LED in column 3.
    grid->addWidget(Label(FValues, "LBTimeSync", ""), 5, 4, 1, 3);
    // Column 7 takes up the spare width, so the value columns keep their fixed widths.
    grid->setColumnStretch(7, 1);
    grid->setVerticalSpacing(3);
    return Group(this, "PNMeas", "LBMeas", grid, FValues);
}

QWidget* TMainForm::BuildOutputs() {
    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(4, 4, 4, 4);
    columns->setSpacing(4);
    // Each output gets its own framed column named PNOutput<n>, with its heading centred across
    // the label and field columns.
    for (int n = 1; n <= MapOutputCount; ++n) {
        auto* column = new QFrame(this);
        column->setObjectName(QString::fromStdString(N("PNOutput", n)));
        column->setFrameShape(QFrame::StyledPanel);
        auto* grid = new QGridLayout(column);
        grid->setContentsMargins(4, 4, 4, 4);
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(3);
        grid->addWidget(Heading(this, N("LBOutput", n)), 0, 0, 1, 2, Qt::AlignHCenter);
        int row = 1;
        for (const TColumnRow& r : ColumnRows) {
            // TriacsOnly rows exist only for n up to MapTriacCount, but row still advances for
            // them, so the following rows stay aligned with the triac columns.
            const bool present = !r.TriacsOnly || n <= MapTriacCount;
            if (present && r.LabelKind != ckNone)
                grid->addWidget(Cell(this, r.LabelKind, N(r.LabelName, n), r.LabelText), row, 0);
            // The two edits of a row sit side by side in one field cell, each sized for "23:59".
            if (present && r.FieldKind == ckTwoEdits) {
                auto* pair = new QHBoxLayout;
                pair->setSpacing(4);
                for (const char* name : {r.FieldName, r.FieldName2}) {
                    auto* edit = Named<QLineEdit>(this, N(name, n));
                    FitWidth(edit, "23:59");
                    pair->addWidget(edit);
                }
                grid->addLayout(pair, row, 1);
            } else if (present) {
                grid->addWidget(Cell(this, r.FieldKind, N(r.FieldName, n), nullptr), row, 1);
            }
            ++row;
        }
        // The stretch row below the last entry keeps the rows packed at the top.
        grid->setRowStretch(row, 1);
        columns->addWidget(column);
    }
    return Group(this, "PNOutputs", "LBOutputs", columns);
}

QWidget* TMainForm::BuildBottomRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Load, save, defaults and restore sit on the left, and after the stretch come read, write and
    // close; the defaults and close buttons only get captions here.
    auto* load = Named<QPushButton>(row, "BULoad");
    auto* save = Named<QPushButton>(row, "BUSave");
    BindButton(load, FACOpen);
    BindButton(save, FACSave);
    auto* defaults = Named<QPushButton>(row, "BUSetDefaults");
    defaults->setText(Caption("BUSetDefaults"));
    auto* read = Named<QPushButton>(row, "BURead");
    auto* write = Named<QPushButton>(row, "BUWrite");
    BindButton(read, FACRead);
    BindButton(write, FACWrite);
    auto* close = Named<QPushButton>(row, "BUClose");
    close->setText(Caption("BUClose"));
    auto* restore = Named<QPushButton>(row, "BURestore");
    BindButton(restore, FACRestore);
    for (QWidget* w : {load, save, defaults, restore})
        layout->addWidget(w);
    layout->addStretch();
    for (QWidget* w : {read, write, close})
        layout->addWidget(w);
    return row;
}

void TMainForm::BuildControls() {
    // The actions have to exist before the Build functions run, because BuildConnection and
    // BuildBottomRow bind buttons to these members.
    FACConnect = AddAction("ACConnect", Qt::Key_F9, [this] { ACConnectExecute(); });
    FACDisconnect = AddAction("ACDisconnect", Qt::Key_F10, [this] { ACDisconnectExecute(); });
    FACConfig = AddAction("ACConfig", {}, [this] { ACConfigExecute(); });
    FACRead = AddAction("ACRead", {}, [this] { ACReadExecute(); });
    FACWrite = AddAction("ACWrite", {}, [this] { ACWriteExecute(); });
    FACRestore = AddAction("ACRestore", {}, [this] { ACRestoreExecute(); });
    FACOpen = AddAction("ACOpen", QKeySequence("Ctrl+O"), [this] { ACOpenExecute(); });
    FACSave = AddAction("ACSave", QKeySequence("Ctrl+S"), [this] { ACSaveExecute(); });
    FACFWUpdate = AddAction("ACFWUpdate", {}, [this] { UpdateFirmware(); });
    // This caption is fixed text and does not come from the built-in table.
    FACFWUpdate->setText(QString::fromUtf8("Aktualizovat firmware..."));

    auto* content = new QWidget;
    content->setObjectName("PNContent");
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* top = new QHBoxLayout;
    top->addWidget(BuildConnection());
    top->addWidget(BuildInputs());
    top->addWidget(BuildErrors());
    top->addStretch();
    layout->addLayout(top);
    // The regulator's state after an unconfirmed write: in sight until a write succeeds.
    auto* writeState = Named<QLabel>(content, "LBWriteState");
    writeState->setWordWrap(true);
    writeState->setFrameShape(QFrame::Panel);
    writeState->setMargin(4);
    // ColourRGB(vcRed) is written as six zero-padded hex digits; for example 0xFF gives "#0000ff".
    writeState->setStyleSheet(QString("color: #%1; font-weight: bold;").arg(ColourRGB(vcRed), 6, 16, QChar('0')));
    // The label starts hidden.
    writeState->hide();
    layout->addWidget(writeState);
    layout->addWidget(BuildMeasurements());
    layout->addWidget(BuildOutputs());
    layout->addWidget(BuildBottomRow());
    layout->addStretch();

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("SBMain");
    scroll->setWidget(content);
    // With a resizable widget the content fills a large window and scrolls in a small one.
    scroll->setWidgetResizable(true);
    setCentralWidget(scroll);
    FStatusBar = new TLinkStatusBar(this);
    setStatusBar(FStatusBar);

    // The map is filled only after every Build function and the status bar have run; it takes each
    // named descendant, and for a repeated name emplace keeps the first one found.
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->objectName().isEmpty())
            FControls.emplace(w->objectName().toStdString(), w);

    for (int n = 1; n <= MapOutputCount; ++n) {
        // Output names are limited to 8 characters.
        Ctl<QLineEdit>(N("EDName", n))->setMaxLength(8);
        // Relays always switch; their function is fixed.
        if (n > MapTriacCount)
            Ctl<QComboBox>(N("CoBFunc", n))->setEnabled(false);
        QAction* test = AddAction(N("ACTest", n).c_str(), {}, [this, n] { BUTestClick(n); });
        test->setText("TEST");
        // FACTest is indexed from 0, so output 1 is at index 0.
        FACTest[static_cast<size_t>(n - 1)] = test;
        auto* button = Ctl<QPushButton>(N("BUTest", n));
        // Only the enabled state follows the action; the button keeps its "TEST" text.
        QObject::connect(test, &QAction::changed, button, [button, test] { button->setEnabled(test->isEnabled()); });
        // The press state shows the regulator's test value, not the click: undo the automatic
        // toggle and let the click handler decide.
        QObject::connect(button, &QPushButton::clicked, test, [button, test] {
            button->setChecked(!button->isChecked());
            // setChecked emits toggled but not clicked, so restoring the state does not run this
            // slot again, and the action then sees the state from before the click.
            test->trigger();
        });
    }
}
