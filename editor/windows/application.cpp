/*
 * Catches what event handlers throw at the one point where Qt delivers every event, so that no
 * exception travels through Qt's own event loop.
 */
#include "editor/windows/application.h"

#include <exception>
#include <string>

#include "model/userask.h"

TEditorApplication::TEditorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TEditorApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error.what());
    } catch (...) {
        ShowException(nullptr);
    }
    // After an exception the event counts as not handled.
    return false;
}

void ShowException(const char* what) {
    std::string text = what && *what ? what : "Unknown error";
    UserAsk().MessageBox(text, TMsgDlgType::mtError, mbOK);
}
