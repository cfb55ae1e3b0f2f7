/*
 * Lets the user choose between a run without end and a run limited to a number of seconds.
 * FormShow loads the widgets from the public fields, so those fields must be set before it is
 * called. Button1Click carries the widgets back into the fields, and Cancel leaves the choice as
 * it was.
 */
#include "simulator/windows/simutime.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "qtcanvas/qtcanvas.h"
#include "simulator/simu/itemtext.h"
#include "simulator/windows/dialogs.h"

TFSimTime::TFSimTime(TDialogs* dialogs, QWidget* parent) : QDialog(parent), FDialogs(dialogs) {
    setObjectName("FSimTime");
    setWindowTitle(Tr("Simulation Time"));
    ETime = new QLineEdit(this);
    LSec = new QLabel(Tr("Sec"), this);
    UnlimitCheck = new QCheckBox(Tr("Unlimited"), this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(ETime, 0, 0);
    grid->addWidget(LSec, 0, 1);
    grid->addWidget(UnlimitCheck, 1, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Tr("OK"), QDialogButtonBox::AcceptRole)->setObjectName("Button1");
    buttons->addButton(Tr("Cancel"), QDialogButtonBox::RejectRole)->setObjectName("Button2");
    grid->addWidget(buttons, 2, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFSimTime::Button1Click);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(UnlimitCheck, &QCheckBox::toggled, this, &TFSimTime::UnlimitCheckClick);
    WidenToTitle(this);
}

void TFSimTime::FormShow() {
    // One decimal, with a point in any locale: 10 is shown as 10.0.
    ETime->setText(QString::asprintf("%.1f", double(SimTimeLimit)));
    UnlimitCheck->setChecked(UnlimitedMode);
    // setChecked emits toggled only when the state changes, so this direct call sets the enabled
    // state when it does not.
    UnlimitCheckClick();
    // Cleared at each showing, so a true value afterwards means OK was accepted this time.
    SimTimeChanged = false;
}

void TFSimTime::UnlimitCheckClick() {
    ETime->setEnabled(!UnlimitCheck->isChecked());
    LSec->setEnabled(!UnlimitCheck->isChecked());
}

void TFSimTime::Button1Click() {
    std::string text = ETime->text().toStdString();
    float seconds = 0;
    if (!StrToFloatAnySep(text, &seconds)) {
        // The dialog stays open and nothing changes.
        FDialogs->ShowMessage(this, NotANumberMessage(ETime->text()));
        return;
    }
    SimTimeLimit = seconds;
    UnlimitedMode = UnlimitCheck->isChecked();
    SimTimeChanged = true;
    accept();
}
