/*
 * Edits the engine's cycle time, clock, date and weekday as plain texts. The caller fills the four
 * texts, calls FormShow to spread them over the fields, and runs the dialog if that succeeds; OK
 * joins the fields into the same texts again and sets EnvChanged. Apart from reading the month and
 * weekday as numbers nothing is checked here, so the caller has to deal with texts the engine
 * refuses.
 */
#include "simulator/windows/environment.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "qtcanvas/qtcanvas.h"
#include "simulator/windows/dialogs.h"

namespace {

QLineEdit* TwoCharEdit(QWidget* parent) {
    auto* edit = new QLineEdit(QStringLiteral("00"), parent);
    edit->setMaxLength(2);
    edit->setMaximumWidth(40);
    return edit;
}

// Pads "7" to "07"; an empty text stays empty and two characters pass unchanged.
QString TwoDigits(const QString& text) { return text.size() == 1 ? "0" + text : text; }

// A whole number in text; the number of a month or a day that does not read
// is refused rather than guessed.
bool ReadNumber(const QString& text, int* number) {
    bool ok = false;
    *number = text.trimmed().toInt(&ok);
    return ok;
}

}  // namespace

TEnvForm::TEnvForm(QWidget* parent) : QDialog(parent) {
    setObjectName("EnvForm");
    setWindowTitle(Tr("Environment Options"));
    ECycle = new QLineEdit(this);
    EHours = TwoCharEdit(this);
    EMinutes = TwoCharEdit(this);
    EDate = TwoCharEdit(this);
    MonthList = new QComboBox(this);
    for (const char* month : {"January", "February", "March", "April", "May", "June", "July",
                              "August", "September", "October", "November", "December"})
        MonthList->addItem(Tr(month));
    DayList = new QComboBox(this);
    // Sunday comes first so that a list index is the engine's weekday number, 0 to 6, without
    // conversion.
    for (const char* day :
         {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"})
        DayList->addItem(Tr(day));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(Tr("Cycle"), this), 0, 0);
    grid->addWidget(ECycle, 0, 1, 1, 3);
    grid->addWidget(new QLabel(Tr("Sec"), this), 0, 4);
    grid->addWidget(new QLabel(Tr("Time"), this), 1, 0);
    grid->addWidget(EHours, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral(":"), this), 1, 2);
    grid->addWidget(EMinutes, 1, 3);
    grid->addWidget(new QLabel(Tr("Date"), this), 2, 0);
    grid->addWidget(EDate, 2, 1);
    grid->addWidget(MonthList, 2, 2, 1, 3);
    grid->addWidget(new QLabel(Tr("Day Of Week"), this), 3, 0);
    grid->addWidget(DayList, 3, 1, 1, 4);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Tr("OK"), QDialogButtonBox::AcceptRole)->setObjectName("Button1");
    buttons->addButton(Tr("Cancel"), QDialogButtonBox::RejectRole)->setObjectName("Button3");
    grid->addWidget(buttons, 4, 0, 1, 5);
    // OK goes to Button1Click rather than straight to accept, since the texts must be taken from
    // the fields before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &TEnvForm::Button1Click);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    WidenToTitle(this);
}

bool TEnvForm::FormShow(QString* error) {
    // Cleared at each opening, so that a Cancel after an earlier OK does not count as a change.
    EnvChanged = false;
    int month = 0, day = 0;
    // In "24/12" the month is the two characters from position 3, "12". Both numbers are read
    // before a field is filled, so a refusal leaves the fields as they were.
    QString monthText = SimuDateText.mid(3, 2);
    if (!ReadNumber(monthText, &month)) {
        *error = "'" + monthText + "' " + Tr("is not a valid month number");
        return false;
    }
    if (!ReadNumber(WeekdayText, &day)) {
        *error = "'" + WeekdayText + "' " + Tr("is not a valid day number");
        return false;
    }
    ECycle->setText(CycleText);
    EHours->setText(SimuTimeText.left(2));
    EMinutes->setText(SimuTimeText.mid(3, 2));
    EDate->setText(SimuDateText.left(2));
    // A number outside the lists selects nothing, as the list would.
    MonthList->setCurrentIndex(month >= 1 && month <= 12 ? month - 1 : -1);
    DayList->setCurrentIndex(day >= 0 && day <= 6 ? day : -1);
    return true;
}

void TEnvForm::Button1Click() {
    CycleText = ECycle->text();
    SimuTimeText = TwoDigits(EHours->text()) + ":" + TwoDigits(EMinutes->text());
    // The date "5" with March, index 2, gives "05/03". With nothing selected the index is -1 and
    // the month becomes "00".
    int month = MonthList->currentIndex() + 1;
    SimuDateText = TwoDigits(EDate->text()) + "/" + TwoDigits(QString::number(month));
    WeekdayText = QString::number(DayList->currentIndex());
    EnvChanged = true;
    accept();
}
