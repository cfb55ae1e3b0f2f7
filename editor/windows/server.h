// The proxy log-in asked before each compile through a proxy. The password
// is kept in the settings for the run only.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class THTTPConfig;

class TServerForm : public QDialog {
    Q_OBJECT
  public:
    explicit TServerForm(QWidget* parent = nullptr);
    // Shows the user and password of settings; on OK both go back into them.
    // true on OK.
    bool Execute(THTTPConfig& settings);
    void SetTexts();

    QLabel* Label1;
    QLineEdit* UserEdit;
    QLabel* Label2;
    QLineEdit* PassEdit;
    QPushButton* Button1;
    QPushButton* Button2;

  protected:
    void showEvent(QShowEvent* event) override;
};

TServerForm& ServerForm();
