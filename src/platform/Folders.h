#pragma once
#include <string>

// The user's documents folder. On Linux XDG_DOCUMENTS_DIR from the environment, else from
// user-dirs.dirs, else ~/Documents (which may not exist yet); the program's folder only when there
// is no home folder. On Windows the known folder, else the program's folder. No trailing separator.
std::string DocumentsFolder();
// The folder of the running executable. No trailing separator.
std::string ProgramFolder();
// Path separator of the platform.
char PathDelim();
std::string JoinPath(const std::string& AFolder, const std::string& AName);

// What the system says (the two above fall back when it is empty): the running executable's
// full path, and the documents folder. Empty when unknown.
std::string ProgramPath();
std::string SystemDocumentsFolder();
