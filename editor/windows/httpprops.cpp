/*
 * Lets the user edit a settings object in a modal dialog. Execute copies the settings into the
 * controls, runs the dialog and copies the controls back only when it was accepted. While it is
 * open, the toggled signals keep the enabled states in step: UpdateControls sets the server and
 * compiler groups and then calls UseProxyClick, which reads the state just given to the proxy box.
 * Captions are set anew at each showing, so the constructor leaves them empty.
 */
#include "editor/windows/httpprops.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdlib>

#include "editor/settings/httpconfig.h"
#include "editor/windows/editorforms.h"
#include "editor/windows/opendirform.h"
#include "editor/windows/qttext.h"

THTTPForm::THTTPForm(QWidget* parent) : QDialog(parent) {
    setObjectName("HTTPForm");
    // The two radio buttons have the same parent, which is enough for Qt to make them exclusive;
    // no button group is needed.
    WebCompile = new QRadioButton(this);
    WebCompile->setObjectName("WebCompile");
    LocalCompile = new QRadioButton(this);
    LocalCompile->setObjectName("LocalCompile");
    Label2 = new QLabel(this);
    Label1 = new QLabel(this);
    HostEdit = new QLineEdit(this);
    HostEdit->setObjectName("HostEdit");
    Label5 = new QLabel(this);
    AltHostEdit = new QLineEdit(this);
    AltHostEdit->setObjectName("AltHostEdit");
    UseProxy = new QCheckBox(this);
    UseProxy->setObjectName("UseProxy");
    Label3 = new QLabel(this);
    ProxyEdit = new QLineEdit(this);
    ProxyEdit->setObjectName("ProxyEdit");
    Label4 = new QLabel(this);
    PrPortEdit = new QLineEdit(this);
    PrPortEdit->setObjectName("PrPortEdit");
    Label6 = new QLabel(this);
    CompDirEdit = new QLineEdit(this);
    CompDirEdit->setObjectName("CompDirEdit");
    BrowseButton = NewDialogButton(this, "BrowseButton");
    RemoveTempCheckBox = new QCheckBox(this);
    RemoveTempCheckBox->setObjectName("RemoveTempCheckBox");
    Button1 = NewDialogButton(this, "Button1");
    Button1->setDefault(true);
    Button2 = NewDialogButton(this, "Button2");

    auto* grid = new QGridLayout;
    grid->addWidget(WebCompile, 0, 0, 1, 4);
    grid->addWidget(Label2, 1, 0, 1, 4);
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(HostEdit, 2, 1, 1, 3);
    grid->addWidget(Label5, 3, 0);
    grid->addWidget(AltHostEdit, 3, 1, 1, 3);
    grid->addWidget(UseProxy, 4, 0, 1, 4);
    grid->addWidget(Label3, 5, 0);
    grid->addWidget(ProxyEdit, 5, 1);
    grid->addWidget(Label4, 5, 2);
    grid->addWidget(PrPortEdit, 5, 3);
    grid->addWidget(LocalCompile, 6, 0, 1, 4);
    grid->addWidget(Label6, 7, 0, 1, 4);
    grid->addWidget(CompDirEdit, 8, 0, 1, 3);
    grid->addWidget(BrowseButton, 8, 3);
    grid->addWidget(RemoveTempCheckBox, 9, 0, 1, 4);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow({Button1, Button2}));

    // A switch turns one button on and the other off, so UpdateControls can run twice. It reads
    // both buttons afresh each time, so the order of the signals does not matter.
    connect(WebCompile, &QRadioButton::toggled, this, &THTTPForm::UpdateControls);
    connect(LocalCompile, &QRadioButton::toggled, this, &THTTPForm::UpdateControls);
    connect(UseProxy, &QCheckBox::toggled, this, &THTTPForm::UseProxyClick);
    connect(BrowseButton, &QPushButton::clicked, this, &THTTPForm::BrowseButtonClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// The settings are only read until OK, so every early way out leaves them as they were.
bool THTTPForm::Execute(THTTPConfig& settings) {
    HostEdit->setText(FromCodePage(settings.GetHost()));
    AltHostEdit->setText(FromCodePage(settings.GetAltHost()));
    UseProxy->setChecked(settings.GetUseProxy());
    ProxyEdit->setText(FromCodePage(settings.GetProxy()));
    // The port travels as decimal text and is read back up to the first character that is no
    // digit: 8080 is shown as "8080", and "80x" would come back as 80.
    PrPortEdit->setText(QString::number(settings.GetPort()));
    LocalCompile->setChecked(settings.GetLocal());
    // Both buttons are set because an exclusive button that is on cannot be switched off by
    // itself. With Local on from before and GetLocal() false, the line above has no effect, and
    // checking Web is what turns Local off.
    WebCompile->setChecked(!settings.GetLocal());
    CompDirEdit->setText(PathToQ(settings.GetComDir()));
    RemoveTempCheckBox->setChecked(settings.GetDelete());
    // toggled is emitted only on a change, so settings equal to what the controls already show
    // would leave the enabled states unset without this call.
    UpdateControls();
    if (exec() != QDialog::Accepted) return false;
    settings.SetHost(ToCodePage(HostEdit->text()));
    settings.SetAltHost(ToCodePage(AltHostEdit->text()));
    settings.SetUseProxy(UseProxy->isChecked());
    settings.SetProxy(ToCodePage(ProxyEdit->text()));
    // As atol reads it: a text that is no number is 0.
    settings.SetPort(static_cast<int32_t>(std::atol(ToCodePage(PrPortEdit->text()).c_str())));
    settings.SetLocal(LocalCompile->isChecked());
    settings.SetComDir(QToPath(CompDirEdit->text()));
    settings.SetDelete(RemoveTempCheckBox->isChecked());
    return true;
}

void THTTPForm::SetTexts() {
    setWindowTitle(Tr("Compiler Settings"));
    Label2->setText(Tr("HTTP Server"));
    Label1->setText(Tr("Main:"));
    Label5->setText(Tr("Alternative:"));
    UseProxy->setText(Tr("Using Proxy"));
    Label3->setText(Tr("HTTP Proxy"));
    Label4->setText(Tr("Port"));
    Button1->setText(Tr("OK"));
    Button2->setText(Tr("Cancel"));
    WebCompile->setText(Tr("Web"));
    LocalCompile->setText(Tr("Local"));
    Label6->setText(Tr("C51 Compiler Location"));
    BrowseButton->setText(Tr("Browse..."));
    RemoveTempCheckBox->setText(Tr("Remove temporary files"));
    FitTitle(this);
}

void THTTPForm::UpdateControls() {
    const bool web = WebCompile->isChecked();
    HostEdit->setEnabled(web);
    AltHostEdit->setEnabled(web);
    UseProxy->setEnabled(web);
    // Must follow the change to UseProxy above. With Local chosen and the proxy box ticked, the
    // box is disabled but keeps its tick, so both proxy fields go grey; back on Web they are
    // enabled again.
    UseProxyClick();
    const bool local = LocalCompile->isChecked();
    CompDirEdit->setEnabled(local);
    BrowseButton->setEnabled(local);
    RemoveTempCheckBox->setEnabled(local);
}

void THTTPForm::UseProxyClick() {
    const bool proxy = UseProxy->isEnabled() && UseProxy->isChecked();
    ProxyEdit->setEnabled(proxy);
    PrPortEdit->setEnabled(proxy);
}

void THTTPForm::BrowseButtonClick() {
    std::string folder = QToPath(CompDirEdit->text());
    // The folder goes in as the starting value and comes back through the same variable. The field
    // changes only on success, and the settings not before OK.
    if (OpenDirForm().Execute(folder)) CompDirEdit->setText(PathToQ(folder));
}

void THTTPForm::showEvent(QShowEvent* event) {
    SetTexts();
    QDialog::showEvent(event);
}

THTTPForm& HTTPForm() { return EditorForm<THTTPForm>(); }
