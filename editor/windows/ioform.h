// The terminal one parameter of a device is bound to, chosen among the
// terminals of its array that are free.
#pragma once

#include <QDialog>

#include <vector>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TAlgoBlock;
class TExtImage;
class TPars;
class TTerminal;

class TIOForm : public QDialog {
    Q_OBJECT
  public:
    explicit TIOForm(QWidget* parent = nullptr);
    // Binds the chosen terminal when the dialog is closed with OK, and then
    // true; with a surface the block is redrawn on it when that changed
    // anything.
    bool Execute(TAlgoBlock* block, TPars* parameter, TExtImage* surface);

    QLabel* IOLabel;
    QGroupBox* TerminalsGroup;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    // The choices in order: "NONE" first (no terminal), then the terminals.
    std::vector<QRadioButton*> Items;
    std::vector<TTerminal*> ItemTerminals;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ClearItems();
    QRadioButton* AddItem(const QString& caption, TTerminal* terminal);
};

TIOForm& IOForm();
