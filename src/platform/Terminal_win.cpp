#include "Terminal.h"

#include <io.h>

bool StdinIsTerminal() { return _isatty(0) != 0; }
bool StdoutIsTerminal() { return _isatty(1) != 0; }
bool StderrIsTerminal() { return _isatty(2) != 0; }

// Files are saved through Windows handles, never C runtime descriptors, so no file can take the
// number of a closed standard stream.
void GuardStandardStreams() {}
