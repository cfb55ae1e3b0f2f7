// The Connect dialog: where the controller network's gateway is and its
// password. It owns the connection, through which every controller request
// of the simulator passes, and the devices the last scan found.
#pragma once

#include <QDialog>

#include "simulator/netlink/devicetable.h"
#include "simulator/netlink/netlink.h"
#include "simulator/netlink/netmessages.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;

class TConnForm : public QDialog {
    Q_OBJECT
  public:
    // messages shows the link's failures; it must outlive the dialog.
    explicit TConnForm(simu::TNetMessages& messages, simu::TNetTimings timings = {},
                       QWidget* parent = nullptr);
    ~TConnForm() override;

    // Closes the connection and opens it to the host and port of the edits.
    // False, with the reason shown, when the port is no number or the
    // connection cannot be opened.
    bool Connect();
    void Disconnect();
    // Rebuilds the device list with the password of the edit; false when the
    // gateway itself failed (shown), leaving no devices.
    bool ScanNetwork();

    const simu::TDevices& GetDevices() const { return FLink.GetDevices(); }
    simu::TNetLink& GetLink() { return FLink; }

    QLineEdit* HostEdit;
    QLineEdit* PortEdit;
    QLineEdit* PasswordEdit;
    QCheckBox* UpdateNetBox;
    QProgressBar* ProgressBar;

  private:
    void OKBtnClick();

    simu::TNetMessages& FMessages;
    simu::TNetLink FLink;
};
