#include "Simulate.h"

#include <cstdlib>

#include "DynLib.h"
#include "Folders.h"

std::string SimulatorFolder(const std::string& AProgramFolder) {
    if (const char* dir = std::getenv("TRELLION_SIM_DIR"); dir && *dir)
        return dir;
    return JoinPath(JoinPath(AProgramFolder, ".."), "sim");
}

std::string LoadSimulator(const std::string& AFolder) {
    const std::string path = JoinPath(AFolder, LibFileName("ftd2xx"));
    // Kept loaded for the whole run; the driver binds to it by name.
    if (!LoadLibGlobal(path))
        return LibError();
    return {};
}
