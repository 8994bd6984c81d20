#pragma once
// Qt helpers shared by the driver plug-ins' settings dialogs.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class QWidget;

// True when a Qt application runs and the caller is on its thread: only then may a plug-in
// show a dialog (the command-line program and the tests have none).
bool DialogsAvailable();

// The window a modal plug-in dialog belongs to. The host passes its main window's handle, which
// has no portable meaning; the active window of the host's Qt application stands for it.
QWidget* DialogOwner(uint32_t AAppHandle);

// A caption of the localization document and the control it replaces (nullptr = the window).
struct TCaptionBinding {
    const char* Key;
    const char* ObjectName;
};

// Sets each bound control's text (label, button, check box) or the window title from ACaptions.
void ApplyCaptions(QWidget& AForm, const std::map<std::string, std::string>& ACaptions, const TCaptionBinding* ABindings,
                   size_t ACount);
