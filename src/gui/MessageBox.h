#pragma once
// The program's one message box: the message caption, buttons from a fixed set with localizable
// texts, and one of four icons. A hook may answer in place of the user (tests, scripted runs).
// User-interface thread only.

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

enum TMsgIcon : int { miInformation, miQuestion, miWarning, miStop };

// Buttons as bits, so that a box can offer several.
enum TMsgButton : unsigned {
    mbNone = 0,
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
    mbClose = 1u << 11,
};
using TMsgButtons = unsigned;

struct TMessageRequest {
    std::string Caption;
    std::string Text;
    TMsgIcon Icon = miInformation;
    TMsgButtons Buttons = mbOK;
    TMsgButton Default = mbNone; // none: the first button offered
    // Buttons that say what they do in place of their usual text ("Keep the form" for Yes).
    std::vector<std::pair<TMsgButton, std::string>> Captions;
};

// Answers a box instead of showing it; an empty hook shows real boxes again.
using TMessageBoxHook = std::function<TMsgButton(const TMessageRequest&)>;
void SetMessageBoxHook(TMessageBoxHook AHook);

// The current text of a button (the language file may have replaced it).
std::string MessageButtonText(TMsgButton AButton);

// Shows a modal box with the message caption and returns the button chosen (mbNone when the box
// was closed without one).
TMsgButton MessageDlg(QWidget* AParent, const std::string& AText, TMsgIcon AIcon, TMsgButtons AButtons,
                      TMsgButton ADefault = mbNone, std::vector<std::pair<TMsgButton, std::string>> ACaptions = {});
// The common case: an error with one OK button.
void ErrorDlg(QWidget* AParent, const std::string& AText);
