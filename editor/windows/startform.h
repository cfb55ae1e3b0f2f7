// The splash window shown while the editor starts.
#pragma once

#include <QWidget>

class QLabel;

class TStartForm : public QWidget {
    Q_OBJECT
  public:
    explicit TStartForm(QWidget* parent = nullptr);

    QLabel* ImageRUS;
    QLabel* ImageENG;

  protected:
    void showEvent(QShowEvent* event) override;
};
