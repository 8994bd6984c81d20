#pragma once
// Whether the window's form holds work the user could lose: the configuration it was last settled
// on (the defaults at start-up, the regulator's configuration as read, a file opened or saved, a
// verified write) and whether the configuration it would write now differs from that. Connect
// and Exit ask from it and the title marks it. User-interface thread (items).

#include <memory>
#include <string>

class TDataItemList;

enum TFormOrigin : int { foDefaults, foRegulator, foFile };

class TFormState {
public:
    TFormState();
    ~TFormState();
    // The form now holds AConfig, as it came from AOrigin: nothing in it is unsaved.
    void Settle(TFormOrigin AOrigin, const TDataItemList& AConfig);
    // AConfig is what the form would write now; true when it differs from the settled one.
    bool Update(const TDataItemList& AConfig);
    bool Modified() const { return FModified; }
    TFormOrigin Origin() const { return FOrigin; }
    // Connecting would replace a file's configuration or edits that were never written.
    bool AskOnConnect() const { return FOrigin == foFile || FModified; }
    // Leaving would lose edits that were neither saved nor written.
    bool AskOnExit() const { return FModified; }

private:
    std::unique_ptr<TDataItemList> FSettled;
    TFormOrigin FOrigin = foDefaults;
    bool FModified = false;
};

// The window title, marked with "*" while the form holds unsaved changes.
std::string MarkedTitle(const std::string& ATitle, bool AModified);
