// TOVALIK, the block diagram editor.
#include <exception>
#include <memory>

#include <QTimer>

#include "editor/windows/application.h"
#include "editor/windows/mainform.h"
#include "editor/windows/qtuserask.h"
#include "editor/windows/startform.h"

int main(int argc, char** argv) {
    // Taken before Qt removes its own options from the arguments.
    std::string commandLine = JoinCommandLine(argc, argv);
    TEditorApplication application(argc, argv);
    TQtUserAsk ask;
    SetUserAsk(&ask);
    try {
        auto form = std::make_unique<TMainForm>(TEditorFolders::FromEnvironment(), commandLine);
        MainForm = form.get();
        // Seen while the other forms are made, until the deferred step of
        // the start-up has run.
        TStartForm splash;
        splash.show();
        splash.repaint();
        CreateForms(MainForm);
        QObject::connect(form->Timer1, &QTimer::timeout, &splash, &QWidget::close);
        form->show();
        application.exec();
    } catch (const std::exception& error) {
        ShowException(error.what());
    } catch (...) {
        ShowException(nullptr);
    }
    SetUserAsk(nullptr);
    return 0;
}
