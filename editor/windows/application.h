// The editor's application object: an exception that leaves an event
// handler is shown in one error box and the program goes on.
#pragma once

#include <QApplication>

class TEditorApplication : public QApplication {
    Q_OBJECT
  public:
    TEditorApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The error box of an exception that reached the application.
void ShowException(const char* what);
