// Linked into every test of the AddressSanitizer build. Tests that load a driver plug-in bring
// Qt in with it (for the settings dialog); Qt allocates a few bytes while loading that it never
// frees. Once the plug-in is unloaded, Qt is unmapped too, the block becomes unreachable and the
// leak checker reports it from an unknown module, where no suppression can name it. Holding
// QtCore for the whole run keeps those blocks reachable; leaks in our own code still show.

#include <QtGlobal>

namespace {
[[maybe_unused]] const char* const GQtVersion = qVersion();
}
