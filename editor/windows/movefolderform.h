// The offer to move a settings folder out of the installed tree into the
// documents folder, with the move's progress.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/windows/mainform.h"

class QCheckBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TMoveFolderForm : public QDialog {
    Q_OBJECT
  public:
    explicit TMoveFolderForm(QWidget* parent = nullptr);
    // true when the folder was moved; dontAsk takes the check box.
    bool Execute(const std::string& source, const std::string& target, bool& dontAsk,
                 TFolderKind kind);

    void YesButtonClick();
    // Copies Source into Target and then deletes from Source what was
    // copied (Kept takes what stays there); false (Source untouched) when
    // the copy fails (then nothing the copy made stays and Failure says
    // which path stopped it and why), when either folder holds the other,
    // or when Target already holds a name the copy would write (then Taken
    // is that path).
    bool MoveFolder();
    void CopyProgress();
    void DeleteProgress();

    QPlainTextEdit* Memo1;
    QProgressBar* Progress;
    QCheckBox* DontAskCheckBox;
    QPushButton* YesButton;
    QPushButton* NoButton;

    std::string Source;
    std::string Target;
    bool Moved = false;
    int32_t Total = 0;
    int32_t Copied = 0;
    int32_t Deleted = 0;
    std::string Taken;
    std::string Failure;
    std::vector<std::string> Kept;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ShowPosition(int position);
};

TMoveFolderForm& MoveFolderForm();
