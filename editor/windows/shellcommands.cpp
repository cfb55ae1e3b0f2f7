#include "editor/windows/shellcommands.h"

#include <QProcess>
#include <QStringList>

#include <unistd.h>

#include "editor/windows/errorrep.h"
#include "editor/windows/qttext.h"
#include "model/algoblock.h"
#include "model/devicetable.h"
#include "model/projectexport.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

bool StartDetached(const std::vector<std::string>& argv, const std::string& workingFolder) {
    if (argv.empty()) return false;
    QStringList arguments;
    for (size_t i = 1; i < argv.size(); ++i) arguments << PathToQ(argv[i]);
    return QProcess::startDetached(PathToQ(argv[0]), arguments, PathToQ(workingFolder));
}

std::string HelpPagePath(const std::string& programFolder, const std::string& topic) {
    return programFolder + "/" + TextToPath(I18N.Translate("help") + "/" + topic) + ".html";
}

bool OpenWithDesktop(const std::string& path) { return StartDetached({"xdg-open", path}); }

std::string LauncherPath(const std::string& programFolder) {
    return programFolder + "/brevikanto/brevikanto";
}

bool StartSimulation(TAlgoBlock& block, const std::string& programFolder,
                     const std::string& simuResourceLocation, TErrorRepForm& messages) {
    // The simulation needs no device report; the compile keeps its own.
    TDeviceTable devices;
    std::string exportPath = ExportForSimulation(block, {messages.GetMessages(), devices});
    int32_t errors = 0;
    int32_t warnings = 0;
    messages.GetCounts(errors, warnings);
    if (errors != 0 || exportPath.empty()) {
        messages.UpdateButtons();
        messages.show();
        messages.raise();
        return false;
    }
    // The launcher and what it starts find their files from here.
    // A program folder that cannot be entered holds no launcher either;
    // like a missing launcher, that goes unreported.
    if (chdir(programFolder.c_str()) != 0) return false;
    return StartDetached({LauncherPath(programFolder), exportPath, simuResourceLocation},
                         programFolder);
}
