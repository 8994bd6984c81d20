#pragma once
// The two indicator pictures of the main window, drawn once in code (no image files to ship).
// User-interface thread.

#include <QPixmap>

// A lit (AOn) or dark round indicator of ASize pixels.
QPixmap LedPicture(bool AOn, int ASize = 16);
