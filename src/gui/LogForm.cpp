/*
 * Keeps a log window whose list shows the newest message on top, each stamped with date, time and
 * a severity label. AddMessage inserts lines and brings the window forward on errors. SaveClick
 * asks for a file name and writes every line through SaveToFile. Clear empties the list, and OK
 * only hides the window, so messages survive its closing.
 */
#include "LogForm.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppTexts.h"
#include "CodePage.h"
#include "MessageBox.h"
#include "SafeFile.h"

// The stamp is day.month.two-digit-year then hours:minutes:seconds; lgNone gets no bracketed label
// after it.
std::string LogLine(TKLogType AType, const std::string& AText, const QDateTime& ATime) {
    const std::string stamp = ATime.toString("dd.MM.yy hh:mm:ss").toStdString();
    if (AType == lgNone)
        return stamp + ": " + AText;
    return stamp + ": [" + LogTypeLabel(AType) + "] " + AText;
}

TLogForm::TLogForm(QWidget* AParent) : QDialog(AParent) {
    setObjectName("LogForm");
    setWindowTitle("Log");
    // Wide enough for a time stamp, a severity and a usual message on one line.
    resize(820, 220);
    setMinimumSize(400, 200);
    FLBLog = new QListWidget(this);
    FLBLog->setObjectName("LBLog");
    FBUSave = new QPushButton("Uložit...", this);
    FBUSave->setObjectName("BUSave");
    FBUClear = new QPushButton("Vymazat", this);
    FBUClear->setObjectName("BUClear");
    FBUOk = new QPushButton("&OK", this);
    FBUOk->setObjectName("BUOk");
    FBUOk->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FBUSave);
    buttons->addWidget(FBUClear);
    buttons->addStretch();
    buttons->addWidget(FBUOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FLBLog);
    layout->addLayout(buttons);

    connect(FBUSave, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(FBUClear, &QPushButton::clicked, this, [this] { Clear(); });
    connect(FBUOk, &QPushButton::clicked, this, [this] { hide(); });
}

void TLogForm::AddMessage(TKLogType AType, const std::string& AText) {
    // Row 0 always holds the newest line, which also becomes the current, selected row.
    FLBLog->insertItem(0, QString::fromStdString(LogLine(AType, AText, QDateTime::currentDateTime())));
    FLBLog->setCurrentRow(0);
    // Only errors force the window into view; other messages are added without showing it.
    if (AType == lgError) {
        show();
        raise();
        activateWindow();
    }
}

QStringList TLogForm::Lines() const {
    QStringList lines;
    for (int i = 0; i < FLBLog->count(); ++i)
        lines << FLBLog->item(i)->text();
    return lines;
}

QString TLogForm::SaveToFile(const QString& AFileName) const {
    std::string text;
    // Lines go out newest first, as in the list, each converted from UTF-8 to the ANSI code page
    // and ended with CR LF.
    for (const QString& line : Lines())
        text += Utf8ToAnsi(line.toStdString()) + "\r\n";
    // Replaced whole through a flushed temporary file, so a failed save keeps the old log.
    return QString::fromStdString(ReplaceFileContent(AFileName.toStdString(), text));
}

void TLogForm::Clear() { FLBLog->clear(); }

void TLogForm::SaveClick() {
    const QString name = QFileDialog::getSaveFileName(this, QString(), QString(), "Log files (*.log)");
    if (name.isEmpty())
        return;
    QString file = name;
    // Only a name with no extension gets ".log"; a name such as "x.txt" is kept as given.
    if (QFileInfo(file).suffix().isEmpty())
        file += ".log";
    const QString error = SaveToFile(file);
    // An empty result means success; any other text is the error, shown after the file name.
    if (!error.isEmpty())
        ErrorDlg(this, file.toStdString() + ": " + error.toStdString());
}
