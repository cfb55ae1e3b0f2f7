/*
 * Lets the user choose which controller parameters a watch item takes its value from and puts its
 * value to. Execute copies the item's two references into FTake and FPut, and ticking boxes or
 * picking from the popup menus alters these copies alone; the bindings are written after OK. FItem
 * and FDevices are set just while Execute runs, and a menu entry finds its parameter through its
 * index in FEntries.
 */
#include "simulator/windows/bindparform.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "qtcanvas/qtcanvas.h"
#include "simulator/windows/dialogs.h"

using simu::TBindRef;
using simu::TValueBindings;

TBindForm::TBindForm(QWidget* parent) : QDialog(parent) {
    setObjectName("BindForm");
    setWindowTitle(Tr("Bind parameter"));
    // Latin-1 turns each byte into one character, so any 8-bit name yields text until the owner
    // puts another decoder here.
    Decode = [](const std::string& text) { return QString::fromLatin1(text); };
    IncomeCheck = new QCheckBox(Tr("Take value from"), this);
    IncomeCheck->setObjectName("IncomeCheck");
    OutgoCheck = new QCheckBox(Tr("Put value to"), this);
    OutgoCheck->setObjectName("OutgoCheck");
    IncomeEdit = new QLineEdit(this);
    IncomeEdit->setObjectName("IncomeEdit");
    OutgoEdit = new QLineEdit(this);
    OutgoEdit->setObjectName("OutgoEdit");
    auto* grid = new QGridLayout(this);
    grid->addWidget(IncomeCheck, 0, 0);
    grid->addWidget(IncomeEdit, 1, 0);
    grid->addWidget(OutgoCheck, 2, 0);
    grid->addWidget(OutgoEdit, 3, 0);
    for (QLineEdit* edit : {IncomeEdit, OutgoEdit}) {
        edit->setReadOnly(true);
        edit->setMinimumWidth(360);
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        const bool put = edit == OutgoEdit;
        connect(edit, &QWidget::customContextMenuRequested, this, [this, edit, put](QPoint at) {
            BuildParMenu(put)->exec(edit->mapToGlobal(at));
        });
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Tr("OK"), QDialogButtonBox::AcceptRole)->setObjectName("OKBtn");
    buttons->addButton(Tr("Cancel"), QDialogButtonBox::RejectRole)->setObjectName("CancelBtn");
    grid->addWidget(buttons, 4, 0);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // clicked, unlike toggled, is not emitted by setChecked, so the ticks Execute sets do not run
    // CheckClick.
    connect(IncomeCheck, &QCheckBox::clicked, this, [this] { CheckClick(false); });
    connect(OutgoCheck, &QCheckBox::clicked, this, [this] { CheckClick(true); });
    WidenToTitle(this);
}

TBindForm::~TBindForm() = default;

QString TBindForm::RefText(const TBindRef& ref) const { return Decode(ref.GetText()); }

void TBindForm::ShowRefs() {
    IncomeEdit->setText(RefText(FTake));
    OutgoEdit->setText(RefText(FPut));
    IncomeEdit->setEnabled(IncomeCheck->isChecked());
    OutgoEdit->setEnabled(OutgoCheck->isChecked());
}

// Returns false without opening the dialog when bindings has no entry for the item. SetBindings is
// reached only after OK, and its own false makes the result false too.
bool TBindForm::Execute(simu::TWatchItemLink& item, TValueBindings& bindings,
                        const simu::TDevices& devices) {
    const simu::TItemBinding* binding = bindings.Find(item);
    if (binding == nullptr) return false;
    FItem = &item;
    FDevices = &devices;
    FTake = binding->Take;
    FPut = binding->Put;
    IncomeCheck->setEnabled(item.IsInput());
    // A box starts ticked only for a complete reference: with FPut complete and FTake not, only
    // OutgoEdit is enabled.
    IncomeCheck->setChecked(FTake.IsComplete());
    OutgoCheck->setChecked(FPut.IsComplete());
    ShowRefs();
    const bool ok = exec() == QDialog::Accepted && bindings.SetBindings(item, FTake, FPut);
    // These point to the caller's objects, so they end with the call; a menu built afterwards is
    // empty, and an entry left from the last one finds no index.
    FItem = nullptr;
    FDevices = nullptr;
    FEntries.clear();
    return ok;
}

// Unticking drops the reference at once, and ticking again does not bring it back. Ticking chooses
// nothing itself; it enables the edit, whose menu offers the parameters.
void TBindForm::CheckClick(bool put) {
    QCheckBox* check = put ? OutgoCheck : IncomeCheck;
    if (!check->isChecked()) (put ? FPut : FTake).Clear();
    ShowRefs();
}

QMenu* TBindForm::BuildParMenu(bool put) {
    delete ParMenu;
    ParMenu = new QMenu(this);
    ParMenu->setObjectName(put ? "OutgoMenu" : "IncomeMenu");
    FMenuPut = put;
    FEntries.clear();
    if (FItem == nullptr || FDevices == nullptr) return ParMenu;
    for (const auto& device : TValueBindings::BuildMenu(*FDevices, *FItem, put)) {
        QMenu* deviceMenu = ParMenu->addMenu(Decode(device.Device->GetLabel()));
        for (const auto& list : device.Lists) {
            QMenu* listMenu = deviceMenu->addMenu(Decode(list.List->Name));
            for (simu::TDevicePar* par : list.Pars) {
                QAction* entry = listMenu->addAction(Decode(par->Name));
                // The size before the push is the index of the entry about to be added, counted
                // across all devices and lists: the third parameter gets 2.
                entry->setData(static_cast<qulonglong>(FEntries.size()));
                FEntries.push_back(TEntry{device.Device, list.List, par});
                connect(entry, &QAction::triggered, this, [this, entry] { ParItemlick(entry); });
            }
        }
    }
    return ParMenu;
}

void TBindForm::ParItemlick(QAction* entry) {
    const auto index = static_cast<std::size_t>(entry->data().toULongLong());
    if (index >= FEntries.size()) return;
    const TEntry& chosen = FEntries[index];
    (FMenuPut ? FPut : FTake).Set(chosen.Device, chosen.List, chosen.Par);
    ShowRefs();
}
