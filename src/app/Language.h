#pragma once
// Language files: "<program folder>/<language>.xml" with the root "trellion_language_set", one
// child per key (LanguageKeys.h), and an optional "driver_localization" handed to the first
// driver plug-in. Runs once at start-up on the user-interface thread.

#include <string>

#include "LanguageTarget.h"

class TPluginList;
class TXmlNode;

// Primary language number of the user's default language (5 Czech, 7 German, 9 English, ...).
int SystemPrimaryLanguage();
// The language used when the settings name none: Czech stays built in (empty), German
// systems get "german", every other "english".
std::string LanguageForSystem(int APrimaryLanguage);

// Picks the language when ALanguage is empty, then loads its file from AProgramFolder if there
// is one and applies it to the message texts, to ATarget and to the first driver of ADrivers
// (may be null). ATarget's language selection is set at the end whenever a file was found.
// A language key that is not a plain name (a path) finds no file. A file that breaks the XML
// rules applies nothing and its error text is returned for the log; the result is empty otherwise.
std::string LoadLanguage(std::string& ALanguage, const std::string& AProgramFolder, int APrimaryLanguage,
                         ILanguageTarget& ATarget, TPluginList* ADrivers);

// Applies the keys under ARoot in table order, then its "driver_localization".
void ApplyLanguage(const TXmlNode& ARoot, ILanguageTarget& ATarget, TPluginList* ADrivers);

// The combo-entry rule: entry AIndex is replaced when it exists and appended when it is the
// next one; a farther index changes nothing (a list never gets a gap).
void SetComboEntry(std::vector<std::string>& AItems, int AIndex, const std::string& AText);
