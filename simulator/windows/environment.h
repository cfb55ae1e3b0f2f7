// The environment dialog: the engine's cycle time, time of day, date and
// day of the week, as texts the main window reads and writes with GET and SET.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;

class TEnvForm : public QDialog {
    Q_OBJECT
  public:
    explicit TEnvForm(QWidget* parent = nullptr);

    // In: the engine's values (hh:mm, dd/mm, 0..6); out after OK: the
    // fields' values in the same forms.
    QString CycleText;
    QString SimuTimeText;
    QString SimuDateText;
    QString WeekdayText;
    bool EnvChanged = false;

    // Fills the fields from the texts; false (the dialog should not open)
    // with *error naming the text when a date or day is not a number.
    bool FormShow(QString* error);

    QLineEdit* ECycle;
    QLineEdit* EHours;
    QLineEdit* EMinutes;
    QLineEdit* EDate;
    QComboBox* MonthList;
    QComboBox* DayList;

  private:
    void Button1Click();
};
