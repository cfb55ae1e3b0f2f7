// The name of a new project, device or block, or the new name of one.
#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAlgoBlock;

// The characters a block's name may not hold: it names a file and a folder.
extern const char ForbiddenNameChars[];

class TCreateBlockForm : public QDialog {
    Q_OBJECT
  public:
    explicit TCreateBlockForm(QWidget* parent = nullptr);
    // true when confirmed with a valid name; CreateDir, nName, DirName and
    // FileName then hold the results.
    bool Execute(TAlgoBlock* block, TAlgoBlock* owner, bool renaming, bool fixed);

    // Ends the dialog when the name passes CheckName.
    void OKButtonClick();
    // The first fault of the name, shown in an error box; true when none.
    bool CheckName();

    QLabel* Label1;
    QLineEdit* NameEdit;
    QCheckBox* CreateDirCheckBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    bool CreateDir = false;
    // The name as typed, in the code page; the folder and file it gives,
    // as names on disk (UTF-8).
    std::string nName;
    std::string FileName;
    std::string DirName;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    TAlgoBlock* FBlock = nullptr;
    TAlgoBlock* FOwner = nullptr;
    bool FRenaming = false;
    bool FFixed = false;
};

TCreateBlockForm& CreateBlockForm();
