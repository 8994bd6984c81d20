#pragma once
// --simulate: the D2XX stand-in (a simulated regulator behind a stand-in of the vendor library)
// is loaded globally before the driver plug-in, so that the driver's load of the vendor library
// by name finds it. User-interface thread, at start-up.

#include <string>

// The stand-in's folder: TRELLION_SIM_DIR when set, else "<program folder>/../sim".
std::string SimulatorFolder(const std::string& AProgramFolder);
// Loads the stand-in from AFolder; the loader's error text on failure, empty on success.
std::string LoadSimulator(const std::string& AFolder);
