#pragma once
#include <string>

// The user's documents folder (XDG documents directory on Linux), falling back to the program's
// folder when it cannot be determined. No trailing separator.
std::string DocumentsFolder();
// The folder of the running executable. No trailing separator.
std::string ProgramFolder();
// Path separator of the platform.
char PathDelim();
std::string JoinPath(const std::string& AFolder, const std::string& AName);

// What the system says, unchecked (the two above check and fall back): the running executable's
// full path, and the documents folder. Empty when unknown.
std::string ProgramPath();
std::string SystemDocumentsFolder();
