// dravex: the simulator's window over the engine the launcher started. The
// engine's requests go to standard output and its replies come on standard
// input, so nothing else may be written to standard output.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <QApplication>

#include "qtcanvas/qtcanvas.h"
#include "simulator/simu/simu.h"
#include "simulator/windows/dialogs.h"
#include "simulator/windows/mainform.h"
#include "xml/i18n.h"

int main(int argc, char** argv) {
    if (argc < 2) return 0;
    std::string error;
    std::unique_ptr<simu::TSimu> simu = simu::CreateSimu(argv[1], &error);
    if (!simu) {
        std::fprintf(stderr, "dravex: %s\n", error.c_str());
        return 1;
    }
    if (argc > 2) I18N.Load(argv[2]);
    QApplication app(argc, argv);
    // Qt's own buttons and boxes in the language of the texts.
    std::unique_ptr<QTranslator> qtTexts;
    InstallQtTexts(qtTexts);
    TQtDialogs dialogs;
    TSteadyTicks ticks;
    TMForm form(simu.get(), &dialogs, &ticks);
    form.show();
    app.exec();
    return 0;
}
