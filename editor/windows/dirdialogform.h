// The user's library folders: a list to add folders to and remove them
// from.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TDirDialogForm : public QDialog {
    Q_OBJECT
  public:
    explicit TDirDialogForm(QWidget* parent = nullptr);
    // true when confirmed with OK; only then does dirs become the list.
    bool Execute(std::vector<std::string>& dirs);

    // Appends the typed folder when it exists and is not listed yet, as it
    // was found: without trailing blanks and doubled separators.
    void AddButtonClick();
    void RemoveButtonClick();
    void BrowseButtonClick();
    std::vector<std::string> Entries() const;

    QListWidget* DirList;
    QPushButton* AddButton;
    QPushButton* RemoveButton;
    QLabel* Label1;
    QLineEdit* DirEdit;
    QPushButton* BrowseButton;
    QPushButton* OKButton;
    QPushButton* CancelButton;

  protected:
    void showEvent(QShowEvent* event) override;
};

TDirDialogForm& DirDialogForm();
