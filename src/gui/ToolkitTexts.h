#pragma once
// The toolkit's own texts (standard buttons, file dialogs, context menus) in the program's
// language. User-interface thread only.

#include <string>

// Replaces the toolkit translation installed before; an empty or unknown locale name leaves the
// toolkit's built-in English texts.
void UseToolkitTexts(const std::string& ALocaleName);
