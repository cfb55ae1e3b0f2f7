// The find parameter window: looks through the open project for parameters
// by their entry names, a device and one of its lists at a time, and shows
// each block that has one in its owner's diagram, one block per press.
#pragma once

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAlgoBlock;

class TFindForm : public QDialog {
    Q_OBJECT
  public:
    explicit TFindForm(QWidget* parent = nullptr);
    ~TFindForm() override;

    // Prepares the window for the project under root and shows it without
    // making it modal.
    void Execute(TAlgoBlock* root);
    // Forgets the last results and offers root's devices, then "--ANY--".
    void Prepare(TAlgoBlock* root);
    // Offers the lists of the chosen device, then "--ANY--".
    void FillLists();
    // The next block below root with a matching parameter (the search wraps
    // around); nullptr, after telling the user, when nothing matches.
    TAlgoBlock* FindNext(TAlgoBlock* root, const std::string& listName, const std::string& text,
                         bool matchCase, bool wholeText);
    // Appends every block of block's subtree that has a matching parameter,
    // a block before its children, each at most once.
    void Collect(TAlgoBlock& block, const std::string& listName, const std::string& text,
                 bool matchCase, bool wholeText);
    // "Whole" compares the whole name, not words inside it.
    static bool TextMatches(const std::string& name, const std::string& text, bool matchCase,
                            bool wholeText);

    void FindNextExecute();
    void DeviceComboChange();
    // The list, either check box: the next search collects anew.
    void ResetResults() { FResults.clear(); }
    void CancelButtonClick() { close(); }

    // The block is being freed: no result, device or list of it stays.
    void BlockFreed(const TAlgoBlock& block);
    // A parameter or list of the project is being freed: the window offers
    // the project's devices and lists anew as soon as the change is done.
    void ListsChanged();
    // Offers what the project holds now, keeping the chosen device and list
    // where they still exist; a chosen list that is gone leaves no list
    // chosen, and a search with none finds nothing. The results start anew.
    void Refresh();

    const std::vector<TAlgoBlock*>& GetResults() const { return FResults; }
    // The block each device item stands for; the last is the root.
    const std::vector<TAlgoBlock*>& GetDeviceItems() const { return FDevices; }

    QLabel* Label1;
    QComboBox* DeviceCombo;
    QLabel* Label2;
    QComboBox* ListCombo;
    QLabel* Label3;
    QLineEdit* TextEdit;
    QCheckBox* CaseCheckBox;
    QCheckBox* WholeWordsBox;
    QPushButton* FindButton;
    QPushButton* CancelButton;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // What a list item stands for: a list is known by its kind and name, so
    // that nothing here leads to a list that may be freed.
    struct TListChoice {
        bool Extra = false;
        std::string Name;
        bool operator==(const TListChoice&) const = default;
    };

    void AddDevices(TAlgoBlock& block);
    TAlgoBlock* SelectedDevice() const;

    TAlgoBlock* FRoot = nullptr;
    std::vector<TAlgoBlock*> FResults;
    std::vector<TAlgoBlock*> FDevices;
    // One per list item; the last ("--ANY--") is empty.
    std::vector<std::optional<TListChoice>> FLists;
    bool FStale = false;
    // The device whose lists ListCombo offers.
    TAlgoBlock* FDevice = nullptr;
    // Shared by every search of the run, across openings of the window.
    static std::string LastText;
    static size_t Cursor;
};

// The window, made on first use as a tool window of the main window.
TFindForm& FindForm();
// The window when it has been made, else nullptr.
TFindForm* ExistingFindForm();
