// A diagram window inside the main window. The main window's commands tell
// diagram windows from other windows by this type.
#pragma once

#include <QWidget>

class TMDIChild : public QWidget {
    Q_OBJECT
  public:
    explicit TMDIChild(QWidget* parent = nullptr);
    // Sets the window's own texts again after a language switch.
    virtual void TranslateCaptions() {}
    // The window became the active one again (also when the program did).
    virtual void FormActivate() {}
};
