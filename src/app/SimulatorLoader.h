#pragma once
// --simulate: the D2XX stand-in (a simulated regulator behind a stand-in of the vendor library)
// is loaded globally before the driver plug-in, so that the driver's load of the vendor library
// by name finds it. Shared by the window and the command-line front end; main thread, at start-up.

#include <string>

// The stand-in's folder: TRELLION_SIM_DIR when set, else the program's own (ProgramFiles.h).
std::string SimulatorFolder();
// Loads the stand-in from AFolder and keeps it loaded; the loader's error text on failure, empty
// on success.
std::string LoadSimulator(const std::string& AFolder);
