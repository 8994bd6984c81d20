#pragma once
#include <string>

// Replaces the file AFileName with AContent so that it always holds either its old or the
// complete new content, whatever happens meanwhile (a full disk, a crash, a power cut): the text
// goes to a new temporary file in the same folder, is flushed to the disk and then renamed over
// the old file. Returns an empty text on success, otherwise the reason (the system's, or what
// the name is when it is no file to replace); the old file is then left as it was and the
// temporary file removed. Any thread; saves of different files do not interfere, and two saves
// of one file leave one of them complete.
//
// A symbolic link stays a link: the file it leads to is replaced. A FIFO, a device node or a
// folder under the name is refused, never replaced by a file. A replaced file keeps its mode and,
// where the user may keep them, its owner and group. Temporary files of saves whose process has
// died (killed half way) are removed from beside the file.
std::string ReplaceFileContent(const std::string& AFileName, const std::string& AContent);
