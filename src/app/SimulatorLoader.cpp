#include "SimulatorLoader.h"

#include <cstdlib>

#include "DynLib.h"
#include "Folders.h"
#include "ProgramFiles.h"

std::string SimulatorFolder() {
    if (const char* dir = std::getenv("TRELLION_SIM_DIR"); dir && *dir)
        return dir;
    return SimulatorLibraryFolder();
}

std::string LoadSimulator(const std::string& AFolder) {
    const std::string path = JoinPath(AFolder, LibFileName("ftd2xx"));
    // Never freed: the driver binds to it by name for the rest of the run.
    if (!LoadLibGlobal(path))
        return LibError();
    return {};
}
