// What the export program's runs in tests pin: the date of the samples
// (17 June 2024, noon UTC, so that every time zone agrees), the default
// code page, and a settings folder without the user's own settings.
#pragma once

#include <stdlib.h>

#include <string>

inline void PinExportEnvironment(const std::string& settingsFolder) {
    ::setenv("SOURCE_DATE_EPOCH", "1718625600", 1);
    ::setenv("TZ", "UTC", 1);
    ::unsetenv("TOVALIK_CODEPAGE");
    ::setenv("XDG_CONFIG_HOME", settingsFolder.c_str(), 1);
}
