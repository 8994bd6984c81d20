#pragma once
#include <string>

// Replaces the file AFileName with AContent so that it always holds either its old or the
// complete new content, whatever happens meanwhile (a full disk, a crash, a power cut): the text
// goes to a new temporary file in the same folder, is flushed to the disk and then renamed over
// the old file. Returns an empty text on success, otherwise the system's reason; the old file is
// then left as it was and the temporary file removed. Any thread; saves of different files do
// not interfere, and two saves of one file leave one of them complete.
std::string ReplaceFileContent(const std::string& AFileName, const std::string& AContent);
