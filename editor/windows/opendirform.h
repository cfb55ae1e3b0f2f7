// The folder chooser: a tree of folders from the root, the chosen folder
// shown below it. The tree reads and watches folders only while the
// chooser shows: the dialog lives for the whole run.
#pragma once

#include <QDialog>

#include <string>

class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

class TOpenDirForm : public QDialog {
    Q_OBJECT
  public:
    explicit TOpenDirForm(QWidget* parent = nullptr);
    // true when confirmed with OK; folder is then the chosen one. An empty
    // or missing folder opens the chooser where it was left.
    bool Execute(std::string& folder);

    // The folder the tree shows as current.
    const std::string& GetDirectory() const { return FDirectory; }
    void SetDirectory(const std::string& folder);

    QTreeView* DirectoryListBox;
    QLabel* DirLabel;
    QLabel* Label1;
    QPushButton* OKButton;
    QPushButton* CancelButton;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ShowDirectory();
    // Makes the folder tree and selects FDirectory in it.
    void OpenTree();
    // Drops the folder tree, and with it every watch on a folder.
    void CloseTree();
    void SelectDirectory();

    // Only while the chooser shows.
    QFileSystemModel* FModel = nullptr;
    std::string FDirectory;
};

// The path shortened in its middle to fit width pixels of the label's font;
// the root and the last folder stay.
QString ShortenedPath(const QLabel& label, const QString& path, int width);

TOpenDirForm& OpenDirForm();
