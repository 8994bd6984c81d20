#pragma once
// TLogForm: the log window. Collects the communication thread's errors and warnings, newest
// first, and saves them as a text file in the 8-bit code page. User-interface thread only.

#include <QDateTime>
#include <QDialog>
#include <string>

#include "AppTexts.h"
#include "Types.h"

class QListWidget;
class QPushButton;

// One log line: "dd.mm.yy hh:nn:ss: [label] text" ("dd.mm.yy hh:nn:ss: text" for lgNone).
std::string LogLine(TKLogType AType, const std::string& AText, const QDateTime& ATime);

class TLogForm : public QDialog {
public:
    explicit TLogForm(QWidget* AParent = nullptr);

    // Puts a line on top and selects it; an error also brings the window up.
    void AddMessage(TKLogType AType, const std::string& AText);
    // Every line, top (newest) first.
    QStringList Lines() const;
    // Writes the lines top to bottom, each ended by CR LF, in the 8-bit code page, replacing
    // the file. Returns the system's error text when the file cannot be written, else empty.
    QString SaveToFile(const QString& AFileName) const;
    void Clear();

private:
    void SaveClick();

    QListWidget* FLBLog;
    QPushButton* FBUSave;
    QPushButton* FBUClear;
    QPushButton* FBUOk;
};
