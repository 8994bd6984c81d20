#pragma once
// Whether the standard streams are attached to a terminal (a user at the keyboard, a screen that
// shows progress lines) rather than a file or a pipe.

bool StdinIsTerminal();
bool StdoutIsTerminal();
bool StderrIsTerminal();

// A standard stream the caller closed gets a descriptor that fails every use, so that no file the
// program opens later takes its number (results meant for the stream would go into it). Call
// first thing in main.
void GuardStandardStreams();
