// The simulation time dialog: a real-time run without end, or a limited run
// of a number of simulated seconds.
#pragma once

#include <QDialog>

class QCheckBox;
class TDialogs;
class QLabel;
class QLineEdit;

class TFSimTime : public QDialog {
    Q_OBJECT
  public:
    // dialogs shows the refusal of a seconds text that is no number.
    explicit TFSimTime(TDialogs* dialogs, QWidget* parent = nullptr);

    // In: the current choice; out after OK: the new one.
    float SimTimeLimit = 0.0f;
    bool UnlimitedMode = false;
    bool SimTimeChanged = false;

    void FormShow();
    QLineEdit* ETime;
    QLabel* LSec;
    QCheckBox* UnlimitCheck;

  private:
    TDialogs* FDialogs;
    void UnlimitCheckClick();
    void Button1Click();
};
