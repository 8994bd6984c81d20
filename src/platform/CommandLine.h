#pragma once
// The program's arguments as UTF-8, like every other string inside the program. On Windows the
// narrow argv is in the ANSI code page, which loses any letter it lacks (a Czech file name
// becomes another name), so the wide command line is read instead. Call from main.

#include <string>
#include <vector>

// The arguments after the program's name.
std::vector<std::string> CommandLineArguments(int argc, char* argv[]);

// Lets the console show UTF-8 texts as they are (Windows consoles start in an OEM code page);
// nothing elsewhere. Call first thing in main.
void UseUtf8Console();
