/*
 * Pins fonts, scaling, locale and folders through environment variables, so that window tests do
 * not depend on the user's own settings. The variables are read when the application and its
 * libraries start up, so the function has to run before that. Everything it points to, apart from
 * the DejaVu fonts, lies below one new temporary folder.
 */
#include "tests/support/qtenvironment.h"

#include <clocale>
#include <cstdlib>
#include <stdexcept>

#include <unistd.h>

#include "tests/support/runprogram.h"

std::string PinWindowTestEnvironment() {
    // mkdtemp writes the final name into this array, replacing the X's. As the array is static,
    // the function works once per process: a second call finds no X's left and throws.
    static char pattern[] = "/tmp/tovalik-qt-XXXXXX";
    char* folder = mkdtemp(pattern);
    if (!folder) throw std::runtime_error("cannot make a temporary folder");
    std::string base = folder;
    // Only the DejaVu faces, so text is measured and drawn alike everywhere.
    WriteWholeFile(base + "/fonts.conf",
                   "<?xml version=\"1.0\"?>\n"
                   "<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                   "<fontconfig>\n"
                   "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                   "  <cachedir>" + base + "/font-cache</cachedir>\n"
                   "  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>\n"
                   "  <alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>\n"
                   // A face the machine lacks falls back to the faces without
                   // serifs, as a desktop's own font settings make it.
                   "  <match target=\"pattern\">\n"
                   "    <test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>sans-serif</string></test>\n"
                   "    <test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>serif</string></test>\n"
                   "    <test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>monospace</string></test>\n"
                   "    <edit name=\"family\" mode=\"append_last\"><string>sans-serif</string></edit>\n"
                   "  </match>\n"
                   "</fontconfig>\n");
    // The last argument 1 replaces a value already set, so the caller's environment does not win
    // over the pinned one.
    setenv("FONTCONFIG_FILE", (base + "/fonts.conf").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_FONT_DPI", "96", 1);
    setenv("QT_SCALE_FACTOR", "1", 1);
    setenv("LC_ALL", "C", 1);
    // Sets the locale of the running process; the variable above covers later setlocale calls that
    // consult the environment, and child processes.
    std::setlocale(LC_ALL, "C");
    setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    // The folder itself serves here, as mkdtemp creates it open to its owner alone, which a
    // runtime folder must be.
    setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
    setenv("HOME", (base + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    return base;
}
