// The number shown at both ends of a link, asked for from the link menu.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TExtImage;
class TLink;

class TLinkNumForm : public QDialog {
    Q_OBJECT
  public:
    explicit TLinkNumForm(QWidget* parent = nullptr);
    // Shows the link's number; OK gives it (and every link of its output)
    // the typed number, Cancel changes nothing. true on OK.
    bool Execute(TLink& link, TExtImage& surface);

    QLineEdit* NumEdit;
    QPushButton* OKButton;
    QPushButton* CancelButton;

  protected:
    void showEvent(QShowEvent* event) override;
};

// The one instance, made on first use.
TLinkNumForm& LinkNumForm();
