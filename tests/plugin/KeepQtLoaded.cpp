// The driver plug-in brings Qt along for its settings dialog. QtCore leaves a few bytes behind
// every time it is unloaded, which the leak checker would charge to the tests that load and
// unload the plug-in; holding QtCore for the whole run keeps it from being unloaded.

#include <QtGlobal>

namespace {
[[maybe_unused]] const char* const GQtVersion = qVersion();
}
