/*
 * Asks for a user name and password in a modal dialog and carries them between the settings and
 * two edit fields. Execute fills the fields, runs the dialog and writes back only on OK. The
 * constructor builds the controls without captions; showEvent has SetTexts fill them in at each
 * showing, so they follow the current language.
 */
#include "editor/windows/server.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string.h>

#include "editor/settings/httpconfig.h"
#include "editor/windows/editorforms.h"
#include "editor/windows/qttext.h"

TServerForm::TServerForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ServerForm");
    // No border icons: the dialog is left through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Label1 = new QLabel(this);
    UserEdit = new QLineEdit(this);
    UserEdit->setObjectName("UserEdit");
    Label2 = new QLabel(this);
    PassEdit = new QLineEdit(this);
    PassEdit->setObjectName("PassEdit");
    PassEdit->setEchoMode(QLineEdit::Password);
    Button1 = NewDialogButton(this, "Button1");
    Button2 = NewDialogButton(this, "Button2");
    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(UserEdit, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(PassEdit, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow({Button1, Button2}));
    // Enter in either field logs in.
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

bool TServerForm::Execute(THTTPConfig& settings) {
    UserEdit->setText(FromCodePage(settings.GetUser()));
    std::string password = settings.GetPassword();
    PassEdit->setText(FromCodePage(password));
    // Wiped as soon as the field has it, so the bytes do not linger while the dialog is open.
    // explicit_bzero is used because a compiler may drop an ordinary memset whose result is not
    // read.
    explicit_bzero(password.data(), password.size());
    const bool accepted = exec() == QDialog::Accepted;
    if (accepted) {
        settings.SetUser(ToCodePage(UserEdit->text()));
        // The same string now takes the new password, hence the second wipe below, over the new
        // length.
        password = ToCodePage(PassEdit->text());
        settings.SetPassword(password);
        explicit_bzero(password.data(), password.size());
    }
    // The dialog keeps no copy of the password between compiles.
    PassEdit->clear();
    return accepted;
}

void TServerForm::SetTexts() {
    setWindowTitle(Tr("Proxy Authentification"));
    Label1->setText(Tr("User Name"));
    Label2->setText(Tr("Password"));
    Button1->setText(Tr("OK"));
    Button2->setText(Tr("Cancel"));
    FitTitle(this);
}

void TServerForm::showEvent(QShowEvent* event) {
    SetTexts();
    QDialog::showEvent(event);
    // Each showing starts in the user name, wherever the focus was left before.
    UserEdit->setFocus();
}

TServerForm& ServerForm() { return EditorForm<TServerForm>(); }
