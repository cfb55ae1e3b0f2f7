// TOVALIK, the block diagram editor.
#include <exception>
#include <memory>

#include "editor/application.h"
#include "editor/mainform.h"
#include "editor/qtuserask.h"

int main(int argc, char** argv) {
    // Taken before Qt removes its own options from the arguments.
    std::string commandLine = JoinCommandLine(argc, argv);
    TEditorApplication application(argc, argv);
    TQtUserAsk ask;
    SetUserAsk(&ask);
    try {
        auto form = std::make_unique<TMainForm>(TEditorFolders::FromEnvironment(), commandLine);
        MainForm = form.get();
        CreateForms(MainForm);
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
