// The lists preview window: every device of the open project with its
// parameter lists and extra lists, and the entries of the chosen list with
// their values and their other lists. From an entry the user edits its
// block, goes to the block's diagram, or copies the entry names.
#pragma once

#include <QDialog>

#include <optional>
#include <string>

class QAction;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAlgoBlock;
class TOneDirect;
class TPars;

class TLists : public QDialog {
    Q_OBJECT
  public:
    explicit TLists(QWidget* parent = nullptr);
    ~TLists() override;

    // Refills for the project under project, nothing selected, and shows
    // the window.
    void ShowLists(TAlgoBlock* project);
    // Rebuilds the tree and empties the rows; with a device and a list name
    // the first list of that name under the device is shown and par's row
    // selected.
    void Refill(TAlgoBlock* device, const std::string& listName, TPars* par);
    // The entries of a list node; a device node shows none.
    void ShowList(QTreeWidgetItem* node);

    // The selected entry's block in the block properties dialog, on its
    // parameters page with the entry selected; the entry stays in view
    // afterwards, under the list it may have moved to.
    void EditItemClick();
    void FindItemClick();
    void ClipbClick();
    void CloseButtonClick() { close(); }

    // The block is being freed: no row, node or device of it stays.
    void BlockFreed(const TAlgoBlock& block);
    // A parameter or list of the project is being freed: the window shows
    // the project's devices and lists anew as soon as the change is done.
    void ListsChanged();
    // Shows what the project holds now: the list that was shown, when its
    // device still has it, with the selected entry when it is still there;
    // otherwise no list.
    void Refresh();

    // The row's parameter, only to be compared; nullptr for none.
    static TPars* RowPar(const QTreeWidgetItem* row);
    TAlgoBlock* GetCurrentDevice() const { return FDevice; }

    QTreeWidget* ListsTree;
    QTreeWidget* ParsView;
    QPushButton* CloseButton;
    QMenu* ParPopup;
    QAction* EditItem;
    QAction* FindItem;
    QAction* Clipb;

  protected:
    void showEvent(QShowEvent* event) override;
    // The release of any mouse button over a node shows its list.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Rebuild();
    void AddDevices(TAlgoBlock& block);
    // The list node under device's node of that name (and that kind, when
    // given); nullptr when there is none.
    QTreeWidgetItem* FindListNode(const TAlgoBlock* device, const std::string& listName,
                                  std::optional<bool> extra) const;
    void ShowListNode(QTreeWidgetItem* node, const TPars* par);
    void AddRows(TAlgoBlock& block, const TOneDirect& list, int32_t extraPosition);
    void AddRow(const std::string& caption, TPars& par);
    // The selected row's parameter when the shown device still holds it.
    TPars* SelectedPar() const;

    TAlgoBlock* FProject = nullptr;
    // The device whose list the rows show; none after a refill.
    TAlgoBlock* FDevice = nullptr;
    // The list the rows show, by kind and name.
    bool FShownExtra = false;
    std::string FShownName;
    bool FStale = false;
};

// The window, made on first use as a tool window of the main window.
TLists& Lists();
// The window when it has been made, else nullptr.
TLists* ExistingLists();
