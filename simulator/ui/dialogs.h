// The simulator window's messages and questions, behind one interface so a
// test can answer them instead of a user.
#pragma once

#include <QString>

class QWidget;

class TDialogs {
  public:
    virtual ~TDialogs() = default;
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // true with *value changed when the user confirmed; *value is the
    // default on entry.
    virtual bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                            QString* value) = 0;
};

// The ordinary Qt message and input boxes.
class TQtDialogs : public TDialogs {
  public:
    void ShowMessage(QWidget* parent, const QString& text) override;
    bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                    QString* value) override;
};
