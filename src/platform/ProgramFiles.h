#pragma once
// Where the program's own files are, found from the folder of the running executable, so that
// one build runs from its build tree and from wherever it was installed:
//   installed   <prefix>/bin/trellion; plug-ins and the simulated converter (in sim/) in
//               <prefix>/lib/<arch>/trellion; language files in <prefix>/share/trellion/lang
//   build tree  plug-ins and language files beside the program, the simulated converter in ../sim
// The installed folders are paths relative to the program's folder fixed by the build; where
// such a folder does not exist the build tree's place is used. Windows keeps everything beside
// the program. No trailing separator.

#include <string>

// The driver plug-ins; a library named without a folder is looked for here first.
std::string PluginFolder();
// The language files (<key>.xml).
std::string LanguageFolder();
// The simulated USB converter library.
std::string SimulatorLibraryFolder();

// The rule itself, for a given program folder and installed folders relative to it (empty:
// none); the first existing candidate wins, the fallback otherwise.
std::string InstalledOrBeside(const std::string& AProgramFolder, const std::string& AInstalled,
                              const std::string& ABeside);
