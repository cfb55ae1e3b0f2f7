/*
 * Asks for the gateway's host, port and password, and drives the link that the dialog owns. OK
 * only opens the connection; the network scan is a separate call, which reads the password and the
 * update box at that moment. Since the link is a member, closing the dialog leaves the connection
 * open.
 */
#include "simulator/windows/connectform.h"

#include <charconv>
#include <string>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "qtcanvas/qtcanvas.h"
#include "simulator/netprotocol/packetcipher.h"
#include "simulator/windows/dialogs.h"
#include "xml/i18n.h"

namespace {

// The password's bytes as the key takes them; wiped by the caller.
std::string PasswordBytes(const QLineEdit& edit) {
    // bytes is the sole owner of its buffer, so the wipe below reaches the buffer itself and not a
    // detached copy.
    QByteArray bytes = edit.text().toLatin1();
    std::string text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    simu::WipeSecret(bytes.data(), static_cast<std::size_t>(bytes.size()));
    return text;
}

}  // namespace

TConnForm::TConnForm(simu::TNetMessages& messages, simu::TNetTimings timings, QWidget* parent)
    : QDialog(parent), FMessages(messages), FLink(messages, timings) {
    setObjectName("ConnForm");
    setWindowTitle(Tr("Connect"));
    HostEdit = new QLineEdit(this);
    HostEdit->setObjectName("HostEdit");
    PortEdit = new QLineEdit(QStringLiteral("26482"), this);
    PortEdit->setObjectName("PortEdit");
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName("PasswordEdit");
    PasswordEdit->setMaxLength(8);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    UpdateNetBox = new QCheckBox(Tr("Update Network"), this);
    UpdateNetBox->setObjectName("UpdateNetBox");
    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    auto* form = new QFormLayout(this);
    form->addRow(Tr("Host"), HostEdit);
    form->addRow(Tr("Port"), PortEdit);
    form->addRow(Tr("Password"), PasswordEdit);
    form->addRow(UpdateNetBox);
    form->addRow(ProgressBar);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Tr("OK"), QDialogButtonBox::AcceptRole)->setObjectName("OKBtn");
    buttons->addButton(Tr("Cancel"), QDialogButtonBox::RejectRole)->setObjectName("CancelBtn");
    form->addRow(buttons);
    // OK does not go straight to accept, as a failed connection must not close the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &TConnForm::OKBtnClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    WidenToTitle(this);
}

TConnForm::~TConnForm() = default;

// The old connection is closed before the port is checked, so a mistyped port also leaves the link
// disconnected.
bool TConnForm::Connect() {
    FLink.Disconnect();
    const std::string port = PortEdit->text().trimmed().toStdString();
    unsigned number = 0;
    auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    // from_chars stops at the first character that is no digit, so the end must be compared too:
    // "80x" parses as 80 but is refused. "70000" parses whole and fails the limit, which also
    // keeps the cast to 16 bits below from cutting the number. "0" passes.
    if (port.empty() || error != std::errc() || end != port.data() + port.size() ||
        number > 65535) {
        FMessages.ShowError("'" + port + "' " + I18N.Translate("is not a valid port number"));
        return false;
    }
    const std::string host = HostEdit->text().trimmed().toStdString();
    FLink.SetHost(host, static_cast<std::uint16_t>(number));
    std::string reason;
    if (FLink.Connect(reason)) return true;
    FMessages.ShowError(I18N.Translate("Unable to connect to") + " " + host + ":" + port + "\n" +
                        reason);
    return false;
}

void TConnForm::Disconnect() { FLink.Disconnect(); }

// The result is held in ok so that this copy of the password is wiped before returning, whether
// the scan succeeded or not.
bool TConnForm::ScanNetwork() {
    std::string password = PasswordBytes(*PasswordEdit);
    const bool ok = FLink.ScanNetwork(password, UpdateNetBox->isChecked());
    simu::WipeSecret(password.data(), password.size());
    return ok;
}

void TConnForm::OKBtnClick() {
    // Without a connection there is nothing to scan: the dialog stays open
    // for another host or port.
    if (Connect()) accept();
}
