/*
 * Searches the blocks from a root down for parameters whose own name, or the name of an extra list
 * they belong to, matches a text, and shows the hits one after another. Prepare fills the combos;
 * FDevices and FLists hold what each row stands for at the same index, so a combo and its vector
 * have to change together. FindNextExecute reads the choices, and FindNext collects the hits into
 * FResults once and then steps through them with Cursor. The form keeps plain pointers to blocks,
 * so BlockFreed has to hear of a freed one, while ListsChanged has the combos rebuilt.
 */
#include "editor/windows/findform.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "editor/windows/editorforms.h"
#include "editor/windows/mainform.h"
#include "editor/windows/qttext.h"
#include "model/algoblock.h"
#include "model/extralist.h"
#include "model/parlist.h"
#include "model/pars.h"
#include "model/userask.h"
#include "xml/codepage.h"
#include "xml/i18n.h"

std::string TFindForm::LastText;
size_t TFindForm::Cursor = 0;

namespace {

TFindForm* Instance = nullptr;

QComboBox* NewListBox(const char* name) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setEditable(false);
    box->setMinimumWidth(220);
    return box;
}

QLabel* NewLabel(const char* name, QWidget* buddy) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

TFindForm::TFindForm(QWidget* parent) : QDialog(parent, Qt::Tool) {
    Instance = this;
    setObjectName("FindForm");
    setModal(false);
    DeviceCombo = NewListBox("DeviceCombo");
    ListCombo = NewListBox("ListCombo");
    TextEdit = new QLineEdit;
    TextEdit->setObjectName("TextEdit");
    Label1 = NewLabel("Label1", DeviceCombo);
    Label2 = NewLabel("Label2", ListCombo);
    Label3 = NewLabel("Label3", TextEdit);
    CaseCheckBox = new QCheckBox;
    CaseCheckBox->setObjectName("CaseCheckBox");
    WholeWordsBox = new QCheckBox;
    WholeWordsBox->setObjectName("WholeWordsBox");
    FindButton = NewDialogButton(this, "FindButton");
    FindButton->setDefault(true);
    CancelButton = NewDialogButton(this, "CancelButton");

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(DeviceCombo, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(ListCombo, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(TextEdit, 2, 1);
    grid->addWidget(CaseCheckBox, 3, 1);
    grid->addWidget(WholeWordsBox, 4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow({FindButton, CancelButton}));

    connect(FindButton, &QPushButton::clicked, this, &TFindForm::FindNextExecute);
    connect(CancelButton, &QPushButton::clicked, this, &TFindForm::CancelButtonClick);
    connect(DeviceCombo, &QComboBox::activated, this, &TFindForm::DeviceComboChange);
    // FindNext notices a changed text by itself but not a changed list or box, so these reset the
    // results.
    connect(ListCombo, &QComboBox::activated, this, &TFindForm::ResetResults);
    connect(CaseCheckBox, &QCheckBox::clicked, this, &TFindForm::ResetResults);
    connect(WholeWordsBox, &QCheckBox::clicked, this, &TFindForm::ResetResults);
}

TFindForm::~TFindForm() {
    if (Instance == this) Instance = nullptr;
}

TFindForm& FindForm() {
    // The constructor stores the new form in Instance. MainForm, when there is one, owns the form
    // as its parent; the destructor resets Instance, so a later call makes a new form.
    if (!Instance) new TFindForm(MainForm);
    return *Instance;
}

TFindForm* ExistingFindForm() { return Instance; }

void TFindForm::Execute(TAlgoBlock* root) {
    Prepare(root);
    show();
    raise();
    activateWindow();
}

// Starts over for root, which may be nullptr. With devices A and B the rows are A, B, --ANY-- and
// FDevices is {A, B, root}, so the last row searches from the root down. The first device is
// chosen, or --ANY-- when there is none.
void TFindForm::Prepare(TAlgoBlock* root) {
    FRoot = root;
    FStale = false;
    FResults.clear();
    DeviceCombo->clear();
    FDevices.clear();
    if (root) AddDevices(*root);
    DeviceCombo->addItem(Tr("--ANY--"));
    FDevices.push_back(root);
    DeviceCombo->setCurrentIndex(0);
    FillLists();
}

// A block with lists is a device; the search for devices goes no deeper.
void TFindForm::AddDevices(TAlgoBlock& block) {
    if (block.GetHasLists()) {
        DeviceCombo->addItem(FromCodePage(block.GetDeviceCaption()));
        FDevices.push_back(&block);
        return;
    }
    for (TAlgoBlock* child = block.GetItems(); child; child = ChainNext(child)) AddDevices(*child);
}

void TFindForm::FillLists() {
    ListCombo->clear();
    FLists.clear();
    FDevice = nullptr;
    int selected = DeviceCombo->currentIndex();
    // The last row is --ANY--, which brings no lists of its own: of three rows, 0 and 1 pass and 2
    // leaves FDevice nullptr, with --ANY-- as the one list to choose.
    if (selected >= 0 && selected + 1 < DeviceCombo->count()) {
        FDevice = FDevices[size_t(selected)];
        for (TParList* list = FDevice->GetParLists(); list; list = ChainNext(list)) {
            ListCombo->addItem(FromCodePage(list->GetListName()));
            FLists.push_back(TListChoice{false, list->GetListName()});
        }
        for (TExtraList* list = FDevice->GetExtraLists(); list; list = ChainNext(list)) {
            if (list->GetListName() == "_UPPERLEVEL") continue;
            // Shown by its comment but kept by its name, which is what Collect compares.
            ListCombo->addItem(FromCodePage(list->GetComment()));
            FLists.push_back(TListChoice{true, list->GetListName()});
        }
    }
    ListCombo->addItem(Tr("--ANY--"));
    FLists.push_back(std::nullopt);
    ListCombo->setCurrentIndex(0);
}

void TFindForm::DeviceComboChange() {
    FillLists();
    FResults.clear();
}

TAlgoBlock* TFindForm::SelectedDevice() const {
    int selected = DeviceCombo->currentIndex();
    if (selected < 0 || size_t(selected) >= FDevices.size()) return FRoot;
    return FDevices[size_t(selected)];
}

void TFindForm::FindNextExecute() {
    Refresh();
    TAlgoBlock* root = SelectedDevice();
    std::string listName;
    int selected = ListCombo->currentIndex();
    if (selected >= 0 && size_t(selected) < FLists.size()) {
        // --ANY-- holds no choice, and the empty name it leaves matches every list in Collect.
        if (FLists[size_t(selected)]) listName = FLists[size_t(selected)]->Name;
    } else {
        // The chosen list is gone: there is nothing to search in.
        root = nullptr;
    }
    TAlgoBlock* found = FindNext(root, listName, ToCodePage(TextEdit->text()),
                                 CaseCheckBox->isChecked(), WholeWordsBox->isChecked());
    // The root has no owner's diagram to be shown in.
    if (found && found->GetOwner() && MainForm) MainForm->ShowFoundBlock(found);
}

TAlgoBlock* TFindForm::FindNext(TAlgoBlock* root, const std::string& listName,
                                const std::string& text, bool matchCase, bool wholeText) {
    // Collected anew for another text or after something emptied the results; otherwise the call
    // goes on to the next hit. A search without hits leaves FResults empty, so the next call
    // searches again.
    if (text != LastText || FResults.empty()) {
        FResults.clear();
        if (root) Collect(*root, listName, text, matchCase, wholeText);
        LastText = text;
        Cursor = 0;
    }
    if (FResults.empty()) {
        UserAsk().MessageBox(I18N.Translate("The text you entered was not found"),
                             TMsgDlgType::mtInformation, mbOK);
        return nullptr;
    }
    // Past the last hit it begins again: three hits come as 0, 1, 2, 0.
    if (Cursor >= FResults.size()) Cursor = 0;
    return FResults[Cursor++];
}

// One pass adds a block at most once, ahead of the blocks below it: the first parameter that
// matches, by its own name or by an extra list it belongs to, ends the loop.
void TFindForm::Collect(TAlgoBlock& block, const std::string& listName, const std::string& text,
                        bool matchCase, bool wholeText) {
    for (TPars* par = block.GetPars(); par; par = ChainNext(par)) {
        if ((listName.empty() || listName == par->GetListName()) &&
            TextMatches(par->GetParName(), text, matchCase, wholeText)) {
            FResults.push_back(&block);
            break;
        }
        // Memberships go by position in the block's extra lists; a flag
        // past the last list belongs to none.
        bool matched = false;
        int32_t position = 0;
        for (const TExtraList* list = block.GetExtraLists();
             list && position < par->GetExtraListCount() && !matched;
             list = ChainNext(list), ++position) {
            matched = par->GetExtraListInc(position) &&
                      (listName.empty() || listName == list->GetListName()) &&
                      TextMatches(par->GetExtraListName(position), text, matchCase, wholeText);
        }
        if (matched) {
            FResults.push_back(&block);
            break;
        }
    }
    for (TAlgoBlock* child = block.GetItems(); child; child = ChainNext(child))
        Collect(*child, listName, text, matchCase, wholeText);
}

bool TFindForm::TextMatches(const std::string& name, const std::string& text, bool matchCase,
                            bool wholeText) {
    // Folds both texts to upper case once, then compares exactly: "Pump1" holds "pump" because
    // PUMP1 holds PUMP. With wholeText the entire name has to be equal, so the same pair fails.
    // Without it an empty text is found in any name.
    if (!matchCase) return TextMatches(UpperCopy(name), UpperCopy(text), true, wholeText);
    return wholeText ? name == text : name.find(text) != std::string::npos;
}

void TFindForm::BlockFreed(const TAlgoBlock& block) {
    // The freed block may be among the hits, so all are dropped and the next search collects anew.
    FResults.clear();
    if (&block == FRoot) {
        FRoot = nullptr;
        Prepare(nullptr);
        return;
    }
    auto at = std::find(FDevices.begin(), FDevices.end(), &block);
    if (at == FDevices.end()) return;
    int index = int(at - FDevices.begin());
    FDevices.erase(at);
    DeviceCombo->removeItem(index);
    // The lists shown came from the freed block; in the other case they and the chosen one stay as
    // they are.
    if (FDevice == &block) FillLists();
}

void TFindForm::ListsChanged() { MarkStale(this, FStale, &TFindForm::Refresh); }

// Runs from the queued call or from FindNextExecute, whichever comes first; the later one finds
// FStale false and does nothing.
void TFindForm::Refresh() {
    if (!FStale) return;
    FStale = false;
    // The choices are read before Prepare empties the combos.
    TAlgoBlock* device = SelectedDevice();
    const int listIndex = ListCombo->currentIndex();
    std::optional<TListChoice> list;
    if (listIndex >= 0 && size_t(listIndex) < FLists.size()) list = FLists[size_t(listIndex)];
    Prepare(FRoot);
    auto at = std::find(FDevices.begin(), FDevices.end(), device);
    if (at == FDevices.end()) return;
    DeviceCombo->setCurrentIndex(int(at - FDevices.begin()));
    FillLists();
    if (listIndex < 0) {
        ListCombo->setCurrentIndex(-1);
        return;
    }
    // A list that is gone leaves nothing chosen, and FindNextExecute then searches nothing instead
    // of all lists. --ANY-- is kept, since its empty choice equals the one FillLists adds last.
    auto kept = std::find(FLists.begin(), FLists.end(), list);
    ListCombo->setCurrentIndex(kept == FLists.end() ? -1 : int(kept - FLists.begin()));
}

void TFindForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setWindowTitle(Tr("Find"));
    Label1->setText(Tr("Device"));
    Label2->setText(Tr("List"));
    Label3->setText(Tr("Text to find"));
    CaseCheckBox->setText(Tr("Match upper/lower case"));
    WholeWordsBox->setText(Tr("Whole words only"));
    FindButton->setText(Tr("Find Next"));
    CancelButton->setText(Tr("Close"));
    // Del belongs to the text field while the window is open, not to the
    // diagram's selection.
    if (MainForm) MainForm->DeleteItem->setEnabled(false);
}

// Gives Del back to the diagram once the window is hidden.
void TFindForm::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (MainForm) MainForm->DeleteItem->setEnabled(true);
}
