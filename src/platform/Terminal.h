#pragma once
// Whether the standard streams are attached to a terminal (a user at the keyboard, a screen that
// shows progress lines) rather than a file or a pipe.

bool StdinIsTerminal();
bool StdoutIsTerminal();
bool StderrIsTerminal();
