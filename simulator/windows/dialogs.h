// The simulator window's messages and questions, behind one interface so a
// test can answer them instead of a user.
#pragma once

#include <QString>

#include "simulator/netlink/netmessages.h"

class QWidget;

class TDialogs {
  public:
    virtual ~TDialogs() = default;
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // true with *value changed when the user confirmed; *value is the
    // default on entry.
    virtual bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                            QString* value) = 0;
    // An error box with one OK button.
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
    // A warning box with the buttons Abort, Ignore and All.
    virtual simu::TBindAnswer AskBindFailure(QWidget* parent, const QString& text) = 0;
    // The file chosen in a save dialog (which asks before overwriting) or an
    // open dialog; empty when cancelled. A name without an extension gets
    // suffix.
    virtual QString SaveFileName(QWidget* parent, const QString& filter, const QString& suffix) = 0;
    virtual QString OpenFileName(QWidget* parent, const QString& filter, const QString& suffix) = 0;
};

// Lays window out at its natural size, widened where its title would not
// fit beside the title bar's icon and buttons; call once its texts are set.
void WidenToTitle(QWidget* window);

// The message for a text StrToFloatAnySep refused, translated; names the
// text as it was typed.
QString NotANumberMessage(const QString& text);

// The ordinary Qt message, input and file boxes.
class TQtDialogs : public TDialogs {
  public:
    void ShowMessage(QWidget* parent, const QString& text) override;
    bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                    QString* value) override;
    void ShowError(QWidget* parent, const QString& text) override;
    simu::TBindAnswer AskBindFailure(QWidget* parent, const QString& text) override;
    QString SaveFileName(QWidget* parent, const QString& filter, const QString& suffix) override;
    QString OpenFileName(QWidget* parent, const QString& filter, const QString& suffix) override;
};
