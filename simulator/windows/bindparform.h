// The Bind dialog: the controller parameter a watch item takes its value
// from, and the one it puts its value to, chosen from the devices of the
// last network scan.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "simulator/netlink/devicetable.h"
#include "simulator/netlink/devicevalue.h"
#include "simulator/netlink/valuebindings.h"
#include "simulator/netlink/watchitemlink.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;

class TBindForm : public QDialog {
    Q_OBJECT
  public:
    explicit TBindForm(QWidget* parent = nullptr);
    ~TBindForm() override;

    // Controllers' 8-bit names as the window shows them.
    std::function<QString(const std::string&)> Decode;

    // Shows the dialog for the item; with OK the item's bindings become the
    // chosen ones and true, else nothing changes.
    bool Execute(simu::TWatchItemLink& item, simu::TValueBindings& bindings,
                 const simu::TDevices& devices);

    // The popup of the take (put false) or put edit, built anew: devices,
    // below each its lists, below each the parameters the item may be bound
    // to. Stays the dialog's until the next one is built.
    QMenu* BuildParMenu(bool put);
    // Takes the parameter a menu entry stands for.
    void ParItemlick(QAction* entry);

    QCheckBox* IncomeCheck;
    QCheckBox* OutgoCheck;
    QLineEdit* IncomeEdit;
    QLineEdit* OutgoEdit;
    QMenu* ParMenu = nullptr;

  private:
    struct TEntry {
        simu::TDevice* Device;
        simu::TDeviceList* List;
        simu::TDevicePar* Par;
    };
    void ShowRefs();
    void CheckClick(bool put);
    QString RefText(const simu::TBindRef& ref) const;

    simu::TWatchItemLink* FItem = nullptr;
    const simu::TDevices* FDevices = nullptr;
    simu::TBindRef FTake;
    simu::TBindRef FPut;
    bool FMenuPut = false;
    std::vector<TEntry> FEntries;
};
