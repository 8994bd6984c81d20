#include "Terminal.h"

#include <unistd.h>

bool StdinIsTerminal() { return isatty(0) != 0; }
bool StdoutIsTerminal() { return isatty(1) != 0; }
bool StderrIsTerminal() { return isatty(2) != 0; }
