// The report page settings form "Report Settings". The start-up makes it
// with the other forms; no command shows it.
#pragma once

#include <QDialog>

class TReportQuivane : public QDialog {
    Q_OBJECT
  public:
    explicit TReportQuivane(QWidget* parent = nullptr);
};

// The one instance, made on first use.
TReportQuivane& ReportQuivane();
