// The details window: the report text a build returned, shown modally.
#pragma once

#include <QDialog>

#include <string>

class QPlainTextEdit;
class QPushButton;

class TDebugInfo : public QDialog {
    Q_OBJECT
  public:
    explicit TDebugInfo(QWidget* parent = nullptr);
    ~TDebugInfo() override;

    // Puts the text into the memo and shows the window until it is closed.
    void ShowText(const std::string& text);
    void FormShow();
    void CloseButtonClick() { close(); }

    QPlainTextEdit* Memo1;
    QPushButton* CloseButton;

  protected:
    void showEvent(QShowEvent* event) override;
};

extern TDebugInfo* DebugInfo;
