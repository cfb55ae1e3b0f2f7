// The compile settings dialog: build on the compile server (the main one and
// its alternative, perhaps through a proxy) or locally with the C tools.
#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class THTTPConfig;

class THTTPForm : public QDialog {
    Q_OBJECT
  public:
    explicit THTTPForm(QWidget* parent = nullptr);
    // Shows the settings; on OK every control is stored back into them (and
    // marks them for writing). true on OK; Cancel changes nothing.
    bool Execute(THTTPConfig& settings);

    void SetTexts();
    // The server's controls serve Web, the compiler's Local.
    void UpdateControls();
    // The proxy's fields only while the proxy box is both enabled and checked.
    void UseProxyClick();
    void BrowseButtonClick();

    QRadioButton* WebCompile;
    QRadioButton* LocalCompile;
    QLabel* Label2;
    QLabel* Label1;
    QLineEdit* HostEdit;
    QLabel* Label5;
    QLineEdit* AltHostEdit;
    QCheckBox* UseProxy;
    QLabel* Label3;
    QLineEdit* ProxyEdit;
    QLabel* Label4;
    QLineEdit* PrPortEdit;
    QLabel* Label6;
    QLineEdit* CompDirEdit;
    QPushButton* BrowseButton;
    QCheckBox* RemoveTempCheckBox;
    QPushButton* Button1;
    QPushButton* Button2;

  protected:
    void showEvent(QShowEvent* event) override;
};

THTTPForm& HTTPForm();
