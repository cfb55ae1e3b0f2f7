/*
 * A modal dialog edits a copy of the caller's folder list. Execute fills the list widget from
 * dirs, the buttons change only the widget, and OK writes its rows back through Entries, so a
 * cancel leaves dirs untouched. Browsing only fills the edit line; AddButtonClick then checks the
 * folder and appends it. Paths are converted with PathToQ on the way into the widgets and with
 * QToPath on the way out.
 */
#include "editor/windows/dirdialogform.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/settings/editorfolders.h"
#include "editor/windows/editorforms.h"
#include "editor/windows/opendirform.h"
#include "editor/windows/qttext.h"
#include "model/fileutils.h"
#include "model/userask.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

TDirDialogForm::TDirDialogForm(QWidget* parent) : QDialog(parent) {
    setObjectName("DirDialogForm");
    DirList = new QListWidget(this);
    // An entry's whole path is its hint, for paths wider than the list.
    DirList->setMouseTracking(true);
    AddButton = NewDialogButton(this, "AddButton");
    RemoveButton = NewDialogButton(this, "RemoveButton");
    Label1 = new QLabel(this);
    DirEdit = new QLineEdit(this);
    BrowseButton = NewDialogButton(this, "BrowseButton");
    OKButton = NewDialogButton(this, "OKButton");
    CancelButton = NewDialogButton(this, "CancelButton");
    auto* right = new QVBoxLayout;
    right->addWidget(AddButton);
    right->addWidget(RemoveButton);
    right->addSpacing(12);
    right->addWidget(Label1);
    right->addWidget(DirEdit);
    right->addWidget(BrowseButton);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(DirList, 1);
    top->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(ButtonRow({OKButton, CancelButton}));
    resize(520, 300);
    connect(AddButton, &QPushButton::clicked, this, &TDirDialogForm::AddButtonClick);
    connect(RemoveButton, &QPushButton::clicked, this, &TDirDialogForm::RemoveButtonClick);
    connect(BrowseButton, &QPushButton::clicked, this, &TDirDialogForm::BrowseButtonClick);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The list is cleared first, since rows from an earlier run would otherwise be mixed with the new
// ones. The order of dirs becomes the row order and comes back the same way.
bool TDirDialogForm::Execute(std::vector<std::string>& dirs) {
    DirList->clear();
    for (const std::string& dir : dirs) {
        // Passing DirList to the constructor appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(PathToQ(dir), DirList);
        item->setToolTip(item->text());
    }
    if (exec() != QDialog::Accepted) return false;
    dirs = Entries();
    return true;
}

std::vector<std::string> TDirDialogForm::Entries() const {
    std::vector<std::string> entries;
    for (int row = 0; row < DirList->count(); ++row)
        entries.push_back(QToPath(DirList->item(row)->text()));
    return entries;
}

// The folder test and the duplicate test both use the collapsed path, while the warning quotes the
// text as typed. The edit line is not cleared, so a refused path can be corrected.
void TDirDialogForm::AddButtonClick() {
    std::string typed = QToPath(DirEdit->text());
    // Trailing blanks name no other folder.
    std::string wanted = CollapseBackslashes(typed);
    if (!FolderExists(wanted)) {
        UserAsk().NameMessage(I18N.Translate("Directory does not exist"), "'" + typed + "'",
                              TMsgDlgType::mtWarning, mbOK);
        return;
    }
    // Entries that came in through Execute were stored unchanged, so each is collapsed here before
    // the comparison. A folder already listed is left out without a message.
    for (const std::string& entry : Entries())
        if (CollapseBackslashes(entry) == wanted) return;
    // The folder that was found is the one kept: with the blanks typed
    // behind it, the library would look for a folder that is not there.
    auto* item = new QListWidgetItem(PathToQ(wanted), DirList);
    item->setToolTip(item->text());
}

void TDirDialogForm::RemoveButtonClick() {
    QListWidgetItem* selected = DirList->currentItem();
    // A list can have a current item that is not selected, and such a row must stay. Deleting a
    // QListWidgetItem also takes it out of its list.
    if (selected && selected->isSelected()) delete selected;
}

void TDirDialogForm::BrowseButtonClick() {
    std::string folder;
    // When the folder dialog is cancelled, the typed text stays. A chosen folder still needs the
    // Add button to enter the list.
    if (OpenDirForm().Execute(folder)) DirEdit->setText(PathToQ(folder));
}

void TDirDialogForm::showEvent(QShowEvent* event) {
    setWindowTitle(Tr("Project Directories"));
    AddButton->setText(Tr("Add"));
    RemoveButton->setText(Tr("Remove"));
    Label1->setText(Tr("Add directory"));
    BrowseButton->setText(Tr("Browse..."));
    OKButton->setText(Tr("OK"));
    CancelButton->setText(Tr("Cancel"));
    FitTitle(this);
    QDialog::showEvent(event);
}

TDirDialogForm& DirDialogForm() { return EditorForm<TDirDialogForm>(); }
