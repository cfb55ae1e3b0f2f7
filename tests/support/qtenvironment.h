// What every window test pins before its application starts: the offscreen
// platform, fonts from DejaVu alone, 96 dpi, the C locale, and settings and
// documents folders of its own.
#pragma once

#include <string>

// Sets the environment; call before the application object is made.
// Returns the temporary folder that holds the font set-up.
std::string PinWindowTestEnvironment();
