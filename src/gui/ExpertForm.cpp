/*
 * Builds the expert settings dialog as two scrollable columns of headed panels, each a grid of
 * caption labels and fields. Captions, check box texts and combo entries come from the built-in
 * table for lfExpert, looked up by each widget's object name, which is also the name a language
 * file uses. Before each display showEvent sizes the window to its content within the screen.
 * SetUpdateAction couples the firmware button to an outside action, and Language and SetLanguage
 * map the language combo's index to and from a key. The public widgets are left for the owner to
 * fill and read.
 */
#include "ExpertForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <algorithm>
#include <QVBoxLayout>

#include "GuiText.h"
#include "BuiltInTexts.h"
#include "LanguageTarget.h"

namespace {
// Returns an empty string when the table has no entry for AName, and the label is then blank.
QString Caption(const char* AName) { return BuiltInCaption(lfExpert, AName); }

// A group with a heading label (named for the language file) and a grid of rows.
struct TPanel {
    QGridLayout* Grid;
    // The next free grid row; AddRow fills it and advances by one.
    int Row = 0;
};

// Appends a bold heading and, below it, a styled frame holding a new grid to AInto; the returned
// panel starts at row 0.
TPanel AddPanel(QWidget* AParent, QVBoxLayout* AInto, const char* AHeadingName, const QString& AHeading) {
    auto* heading = new QLabel(AHeading, AParent);
    heading->setObjectName(AHeadingName);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    AInto->addWidget(heading);
    auto* frame = new QFrame(AParent);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(frame);
    AInto->addWidget(frame);
    return TPanel{grid, 0};
}

template <typename T> T* Named(QWidget* AParent, const char* AName) { return NamedWidget<T>(AParent, AName); }

void AddRow(QWidget* AParent, TPanel& APanel, const char* ALabel, QWidget* AField) {
    // With a caption name, the label goes in column 0 and the field in column 1; without one, the
    // field spans both columns, as for check boxes and the note.
    if (ALabel) {
        auto* label = new QLabel(Caption(ALabel), AParent);
        label->setObjectName(ALabel);
        APanel.Grid->addWidget(label, APanel.Row, 0);
        APanel.Grid->addWidget(AField, APanel.Row, 1);
    } else {
        APanel.Grid->addWidget(AField, APanel.Row, 0, 1, 2);
    }
    ++APanel.Row;
}

// Returns its argument, so it can wrap a Named call inline.
QLineEdit* ReadOnly(QLineEdit* AEdit) {
    AEdit->setReadOnly(true);
    return AEdit;
}
} // namespace

TExpertForm::TExpertForm(QWidget* AParent) : QDialog(AParent) {
    setObjectName("ExpertForm");
    setWindowTitle(QString::fromUtf8("Expertní nastavení"));
    // Two columns, so that the dialog fits a 1366x768 screen; where even they do not (larger
    // scaling, longer texts) they scroll and the OK button stays in view.
    auto* layout = new QVBoxLayout(this);
    // content has no parent here; setWidget on the scroll area takes ownership of it.
    auto* content = new QWidget;
    auto* columns = new QHBoxLayout(content);
    columns->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    FScroll = new QScrollArea(this);
    FScroll->setObjectName("SBExpert");
    FScroll->setFrameShape(QFrame::NoFrame);
    // The content grows to fill the scroll area when there is room, so scroll bars appear only
    // once its size hint no longer fits.
    FScroll->setWidgetResizable(true);
    FScroll->setWidget(content);
    layout->addWidget(FScroll);

    TPanel calib = AddPanel(this, left, "LBCalib", Caption("LBCalib"));
    EDPowerOffset = Named<QLineEdit>(this, "EDPowerOffset");
    AddRow(this, calib, "LBPowerOffset", EDPowerOffset);

    TPanel cooling = AddPanel(this, left, "LBCooling", Caption("LBCooling"));
    CoBFANMode = Named<QComboBox>(this, "CoBFANMode");
    AddRow(this, cooling, "LBFANMode", CoBFANMode);
    EDTempFan = Named<QLineEdit>(this, "EDTempFan");
    AddRow(this, cooling, "LBTempFAN", EDTempFan);
    EDTempMax = Named<QLineEdit>(this, "EDTempMax");
    AddRow(this, cooling, "LBTempMax", EDTempMax);
    CBStandbyCooling = Named<QCheckBox>(this, "CBStandbyCooling");
    AddRow(this, cooling, nullptr, CBStandbyCooling);

    TPanel misc = AddPanel(this, right, "LBMisc", Caption("LBMisc"));
    EDDelayTimeTD = Named<QLineEdit>(this, "EDDelayTimeTD");
    AddRow(this, misc, "LBDelayTimeTD", EDDelayTimeTD);
    // EDTimeTD, EDTDTimer and the two firmware fields are read-only and only display values.
    EDTimeTD = ReadOnly(Named<QLineEdit>(this, "EDTimeTD"));
    AddRow(this, misc, "LBTimeTD", EDTimeTD);
    EDTDProductionLimit = Named<QLineEdit>(this, "EDTDProductionLimit");
    AddRow(this, misc, "LBTDProductionLimit", EDTDProductionLimit);
    CoBTDResetType = Named<QComboBox>(this, "CoBTDResetType");
    AddRow(this, misc, "LBTDResetType", CoBTDResetType);
    EDTDResetTime = Named<QLineEdit>(this, "EDTDResetTime");
    AddRow(this, misc, "LBTDResetTime", EDTDResetTime);
    EDTDTimer = ReadOnly(Named<QLineEdit>(this, "EDTDTimer"));
    AddRow(this, misc, "LBTDTimer", EDTDTimer);
    CBRelaySwitchover = Named<QCheckBox>(this, "CBRelaySwitchover");
    AddRow(this, misc, nullptr, CBRelaySwitchover);
    CoBIRSPrioCount = Named<QComboBox>(this, "CoBIRSPrioCount");
    AddRow(this, misc, "LBIRSPrioCount", CoBIRSPrioCount);
    CoBInvertedOutput = Named<QComboBox>(this, "CoBInvertedOutput");
    AddRow(this, misc, "LBInvertedOutput", CoBInvertedOutput);
    CBReset = Named<QCheckBox>(this, "CBReset");
    AddRow(this, misc, nullptr, CBReset);
    CBTimeSync = Named<QCheckBox>(this, "CBTimeSync");
    // Time sync starts checked; the other check boxes start unchecked.
    CBTimeSync->setChecked(true);
    AddRow(this, misc, nullptr, CBTimeSync);

    // The firmware heading is a fixed text, not a table lookup, although its row label LBFWVersion
    // is looked up.
    TPanel firmware = AddPanel(this, left, "LBFirmware", "Firmware:");
    auto* fwRow = new QWidget(this);
    auto* fwLayout = new QHBoxLayout(fwRow);
    fwLayout->setContentsMargins(0, 0, 0, 0);
    EDFWType = ReadOnly(Named<QLineEdit>(this, "EDFWType"));
    EDFWVersion = ReadOnly(Named<QLineEdit>(this, "EDFWVersion"));
    // Fixed pixel widths, which do not follow font scaling.
    EDFWType->setFixedWidth(40);
    EDFWVersion->setFixedWidth(60);
    BUUpdate = Named<QPushButton>(this, "BUUpdate");
    BUUpdate->setText(Caption("BUUpdate"));
    fwLayout->addWidget(EDFWType);
    fwLayout->addWidget(EDFWVersion);
    fwLayout->addWidget(BUUpdate);
    AddRow(this, firmware, "LBFWVersion", fwRow);

    TPanel program = AddPanel(this, left, "LBProgramSettings", Caption("LBProgramSettings"));
    CoBLanguage = Named<QComboBox>(this, "CoBLanguage");
    AddRow(this, program, "LBLanguage", CoBLanguage);
    auto* note = new QLabel(Caption("LBLangNote"), this);
    note->setObjectName("LBLangNote");
    // A long translation wraps instead of widening the column.
    note->setWordWrap(true);
    AddRow(this, program, nullptr, note);

    BUOk = Named<QPushButton>(this, "BUOk");
    BUOk->setText("&OK");
    // A stretch at the end of each column keeps its panels packed at the top when one column is
    // shorter.
    left->addStretch();
    right->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BUOk);
    layout->addLayout(bottom);

    // Each check box's text is looked up by its own object name, so the name must match its table
    // entry.
    for (QCheckBox* box : {CBStandbyCooling, CBRelaySwitchover, CBReset, CBTimeSync})
        box->setText(Caption(box->objectName().toUtf8().constData()));
    for (QComboBox* combo : {CoBFANMode, CoBTDResetType, CoBIRSPrioCount, CoBInvertedOutput, CoBLanguage}) {
        // Entries come from the table by the combo's object name and the first one is selected; an
        // empty list leaves currentIndex at -1.
        combo->addItems(BuiltInItems(lfExpert, combo->objectName().toStdString()));
        combo->setCurrentIndex(0);
    }

    // OK only hides the dialog; it neither accepts nor rejects, so the fields keep their texts.
    connect(BUOk, &QPushButton::clicked, this, [this] { hide(); });
}

void TExpertForm::showEvent(QShowEvent* AEvent) {
    // As large as the columns and the button row, within the screen, and on it.
    if (const QScreen* screen = this->screen()) {
        // The wanted size is the content's size hint plus the outer margins, the spacing and the
        // OK button's height; e.g. content of 700x900, 9-pixel margins, spacing 6 and a 25-pixel
        // button give 718x949.
        const QMargins margins = layout()->contentsMargins();
        const QSize whole = FScroll->widget()->sizeHint() +
                            QSize(margins.left() + margins.right(), margins.top() + margins.bottom() +
                                                                        layout()->spacing() + BUOk->sizeHint().height());
        const QRect available = screen->availableGeometry();
        // A scroll bar needed one way takes room the other way.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        QSize size = whole;
        // For example, on a screen area 1366 wide, content 1400 wide gets a horizontal scroll bar,
        // so the height grows by the bar's extent.
        if (whole.width() > available.width())
            size.rheight() += bar;
        if (whole.height() > available.height())
            size.rwidth() += bar;
        // The window frame, where the system has told it already, is on the screen too.
        const QSize frame = frameGeometry().size() - geometry().size();
        // boundedTo caps each dimension separately, e.g. a wanted height of 1000 with 768
        // available and a 30-pixel frame becomes 738.
        resize(size.boundedTo(available.size() - frame));
        QRect outer = frameGeometry();
        outer.moveCenter(available.center());
        // The window is centred but never placed left of or above the available area, so its
        // top-left corner stays on screen when it is larger than the screen.
        move(std::max(outer.left(), available.left()), std::max(outer.top(), available.top()));
    }
    QDialog::showEvent(AEvent);
}

void TExpertForm::SetUpdateAction(QAction* AAction) {
    // The button takes the action's enabled state now and again each time the action reports a
    // change.
    auto sync = [this, AAction] { BUUpdate->setEnabled(AAction->isEnabled()); };
    connect(AAction, &QAction::changed, this, sync);
    // A click triggers AAction, so the update runs the same way as any other trigger of that
    // action.
    connect(BUUpdate, &QPushButton::clicked, AAction, &QAction::trigger);
    sync();
}

// The combo's entry order must match the order that LanguageKeyOf maps indices to keys.
std::string TExpertForm::Language() const { return LanguageKeyOf(CoBLanguage->currentIndex()); }

void TExpertForm::SetLanguage(const std::string& AKey) {
    const int index = LanguageIndex(AKey);
    // The count check also covers a key whose index lies past the entries the combo was filled
    // with.
    if (index >= 0 && index < CoBLanguage->count())
        CoBLanguage->setCurrentIndex(index);
}
