/*
 * Shows message boxes with the program's caption and its own button texts, or hands each request
 * to an installed hook instead. MessageDlg builds a request, offers it to the hook, and otherwise
 * builds a QMessageBox, adding the requested buttons in ButtonTexts order with any caption
 * overrides and recording which one was clicked. BoxText keeps line-kept texts unwrapped while
 * their rows fit the screen. ErrorDlg is an OK box with the stop icon.
 */
#include "MessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QPushButton>

#include "AppTexts.h"
#include "MessageLayout.h"
#include "ProgramInfo.h"

namespace {
TMessageBoxHook& Hook() {
    // The function-local static exists at its first use, whatever order statics are initialised
    // in.
    static TMessageBoxHook hook;
    return hook;
}

struct TButtonText {
    TMsgButton Button;
    TMessageText* Text;
};
// In the order the buttons appear in a box.
const TButtonText ButtonTexts[] = {
    {mbYes, &MsgBtnYes},       {mbNo, &MsgBtnNo},         {mbOK, &MsgBtnOk},       {mbCancel, &MsgBtnCancel},
    {mbAbort, &MsgBtnAbort},   {mbRetry, &MsgBtnRetry},   {mbIgnore, &MsgBtnIgnore}, {mbAll, &MsgBtnAll},
    {mbNoToAll, &MsgBtnNoToAll}, {mbYesToAll, &MsgBtnYesToAll}, {mbClose, &MsgBtnClose}, {mbHelp, &MsgBtnHelp},
};

QMessageBox::Icon BoxIcon(TMsgIcon AIcon) {
    switch (AIcon) {
    case miQuestion: return QMessageBox::Question;
    case miWarning: return QMessageBox::Warning;
    case miStop: return QMessageBox::Critical;
    // miInformation, and any value not listed, gives the information icon.
    case miInformation: break;
    }
    return QMessageBox::Information;
}

// The role decides which button answers Escape and where the style puts it.
QMessageBox::ButtonRole Role(TMsgButton AButton) {
    switch (AButton) {
    case mbNo: case mbNoToAll: case mbCancel: case mbAbort: case mbClose: return QMessageBox::RejectRole;
    case mbHelp: return QMessageBox::HelpRole;
    default: return QMessageBox::AcceptRole;
    }
}
// A text kept line by line becomes rows that the box cannot break (it wraps its label whenever
// the text is wider than half the screen), unless its widest row would not fit the screen.
QString BoxText(const std::string& AText, QWidget* AParent) {
    const TMessageLayout layout = MessageLayout(AText);
    if (!layout.KeepLines)
        return QString::fromStdString(AText);
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    const QScreen* screen = AParent ? AParent->screen() : QGuiApplication::primaryScreen();
    // What the icon, the margins and the window frame take beside the text.
    const int room = screen ? screen->availableGeometry().width() - 12 * metrics.averageCharWidth() : 0;
    QStringList rows;
    for (const std::string& line : layout.Lines) {
        const QString row = QString::fromStdString(line);
        if (metrics.horizontalAdvance(row) > room)
            return QString::fromStdString(AText);
        // The rows are escaped because the joined result is rich text, where "<" or "&" in a
        // message would otherwise be read as markup.
        rows << row.toHtmlEscaped();
    }
    return "<div style=\"white-space:pre\">" + rows.join("<br>") + "</div>";
}
} // namespace

void SetMessageBoxHook(TMessageBoxHook AHook) { Hook() = std::move(AHook); }

std::string MessageButtonText(TMsgButton AButton) {
    for (const TButtonText& b : ButtonTexts)
        if (b.Button == AButton)
            return b.Text->Get();
    // A button missing from the table gives an empty text.
    return {};
}

TMsgButton MessageDlg(QWidget* AParent, const std::string& AText, TMsgIcon AIcon, TMsgButtons AButtons,
                      TMsgButton ADefault, std::vector<std::pair<TMsgButton, std::string>> ACaptions) {
    // An empty button set becomes OK alone, so every box has a button.
    TMessageRequest request{MessageCaption(), AText, AIcon, AButtons ? AButtons : unsigned(mbOK), ADefault,
                            std::move(ACaptions)};
    if (Hook())
        return Hook()(request);

    QMessageBox box(BoxIcon(AIcon), QString::fromStdString(request.Caption), BoxText(AText, AParent),
                    QMessageBox::NoButton, AParent);
    TMsgButton chosen = mbNone;
    QPushButton* first = nullptr;
    for (const TButtonText& b : ButtonTexts) {
        if (!(request.Buttons & b.Button))
            continue;
        std::string text = b.Text->Get();
        for (const auto& [which, caption] : request.Captions)
            if (which == b.Button)
                text = caption;
        QPushButton* button = box.addButton(QString::fromStdString(text), Role(b.Button));
        const TMsgButton value = b.Button;
        // chosen is captured by reference, which holds because exec returns before the function
        // does; a box closed without any button click returns mbNone.
        QObject::connect(button, &QPushButton::clicked, &box, [&chosen, value] { chosen = value; });
        if (!first)
            first = button;
        if (value == ADefault)
            box.setDefaultButton(button);
    }
    // With no default given, the first button in table order becomes the default.
    if (ADefault == mbNone && first)
        box.setDefaultButton(first);
    box.exec();
    return chosen;
}

// The answer is dropped, since the box offers only OK.
void ErrorDlg(QWidget* AParent, const std::string& AText) { MessageDlg(AParent, AText, miStop, mbOK); }
