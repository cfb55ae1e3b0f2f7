// The form "LON". The start-up makes it with the other forms; no command
// shows it.
#pragma once

#include <QDialog>

class TLONForm : public QDialog {
    Q_OBJECT
  public:
    explicit TLONForm(QWidget* parent = nullptr);
};

// The one instance, made on first use.
TLONForm& LONForm();
