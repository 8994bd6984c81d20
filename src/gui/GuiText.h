#pragma once
// Conversions between the program's UTF-8 texts and Qt strings. User-interface thread.

#include <QString>
#include <string>

inline QString QStr(const std::string& AText) { return QString::fromStdString(AText); }
inline std::string Str(const QString& AText) { return AText.toStdString(); }
