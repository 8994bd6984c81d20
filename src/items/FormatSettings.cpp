/*
 * Keeps the process-wide format settings; the setter replaces the whole value.
 */
#include "FormatSettings.h"

namespace {
TFormatSettings GFormatSettings;
}

const TFormatSettings& DefaultFormatSettings() {
    return GFormatSettings;
}

void SetDefaultFormatSettings(const TFormatSettings& ASettings) {
    GFormatSettings = ASettings;
}
