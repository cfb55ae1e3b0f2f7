// The message window: the lines of the project checks, the preparation of a
// compile and the compile itself, each with its kind's icon, and the buttons
// that lead through a compile. The lines themselves are the model's message
// list; the window shows them as they come.
#pragma once

#include <QWidget>

#include "model/messagelist.h"

class QAction;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAlgoBlock;

class TErrorRepForm : public QWidget, public TMessageListener {
    Q_OBJECT
  public:
    explicit TErrorRepForm(QWidget* parent = nullptr);
    ~TErrorRepForm() override;

    // Empties the list; Continue and Exit disabled and visible, Done and
    // Details hidden.
    void Clear();
    void AddMessage(TSeverity kind, std::string_view text, TOneDirect* object = nullptr);
    // Enables Exit, and Continue when there is no error.
    void UpdateButtons();
    void GetCounts(int32_t& errors, int32_t& warnings) const { FMessages.GetCounts(errors, warnings); }
    void SetDetails(std::string_view text) { FMessages.SetDetails(text); }
    // The list the checks and the compile driver add to.
    TMessageList& GetMessages() { return FMessages; }

    // A line no longer leads to an object of a block that is being freed
    // (the block itself, its members, or blocks below it).
    void ForgetObjectsOf(const TAlgoBlock& block);

    void ContinueButClick();
    void ExitButClick() { close(); }
    void DoneButClick() { close(); }
    void DetailsButClick();
    void ErrorListDblClick();
    void SaveItemClick();
    void FormShow();

    QTreeWidget* ErrorList;
    QMenu* PopupMenu1;
    QAction* SaveItem;
    QPushButton* ContinueBut;
    QPushButton* ExitBut;
    QPushButton* DoneBut;
    QPushButton* DetailsBut;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void MessageAdded(const TMessageLine& line, int32_t index) override;
    // A line's row as tall as its text wrapped to the list's width.
    void FitLineHeight(QTreeWidgetItem* item);
    void MessagesCleared() override;

    TMessageList FMessages;
};

extern TErrorRepForm* ErrorRepForm;
