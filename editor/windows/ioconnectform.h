// The bindings of every terminal of a device at once: one row per terminal,
// inputs on the left, outputs on the right, each choosing the array element
// the terminal stands for.
#pragma once

#include <QDialog>

#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class TAlgoBlock;
class TExtImage;
class TMyList;
class TTerminal;

class TIOConnectForm : public QDialog {
    Q_OBJECT
  public:
    explicit TIOConnectForm(QWidget* parent = nullptr);
    // true when closed with OK. With a surface the block is redrawn on it
    // whenever the bindings are applied.
    bool Execute(TAlgoBlock* block, TExtImage* surface);

    // The rows of one column, in terminal chain order.
    struct TColumn {
        std::vector<QLabel*> Labels;
        std::vector<QComboBox*> Combos;
        std::vector<TTerminal*> Terminals;
    };
    void BuildRows();
    // "-NONE-", then every element of the array not connected in the
    // diagram; the terminal's element chosen (nothing when it is not
    // offered).
    void FillCombo(QComboBox* combo, TTerminal* terminal, TMyList* array);
    // Refuses an element that another row already shows.
    void ComboChange(QComboBox* combo);
    // Binds every row that has a choice ("-NONE-" unbinds).
    void ApplyActionExecute();

    QGroupBox* InputGroup;
    QGroupBox* OutputGroup;
    QScrollArea* InputBox;
    QScrollArea* OutputBox;
    QPushButton* OKButton;
    QPushButton* ApplyBtn;
    QPushButton* CancelButton;
    TColumn Inputs;
    TColumn Outputs;

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    void AddRow(TColumn& column, QScrollArea* box, TTerminal* terminal, TMyList* array);
    void FreeRows();

    TAlgoBlock* FBlock = nullptr;
    TExtImage* FSurface = nullptr;
};

TIOConnectForm& IOConnectForm();
