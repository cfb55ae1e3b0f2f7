// The size of a diagram's workspace in millimetres.
#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

class TWorkSpaceForm : public QDialog {
    Q_OBJECT
  public:
    explicit TWorkSpaceForm(QWidget* parent = nullptr);
    // true when confirmed with OK; only then are the values written back.
    bool Execute(int32_t& width, int32_t& height);

    // Takes the field's number when it is one; shows the last one otherwise.
    // false when the number was refused as too far below zero (a message
    // says so).
    bool WidthEditExit();
    bool HeightEditExit();

    QLabel* Label1;
    QLineEdit* WidthEdit;
    QLabel* Label2;
    QLabel* Label4;
    QLineEdit* HeightEdit;
    QLabel* Label3;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    int32_t Width = 0;
    int32_t Height = 0;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The one instance, made on first use.
TWorkSpaceForm& WorkSpaceForm();
