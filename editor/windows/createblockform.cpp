/*
 * A modal dialog takes a name and turns it into names on disk. Execute stores its arguments before
 * exec(), because showEvent picks the texts and the check box state from them and CheckName
 * searches the owner's children. OK runs CheckName, which keeps the dialog open while the name has
 * a fault. The result members are filled only after acceptance, so after a cancel they still hold
 * what an earlier run left.
 */
#include "editor/windows/createblockform.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

#include "editor/windows/editorforms.h"
#include "editor/windows/qttext.h"
#include "model/algoblock.h"
#include "model/userask.h"
#include "xml/codepage.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

// CheckName uses this one text both as its search set and in the error box, so a character added
// here is refused and shown to the user alike.
const char ForbiddenNameChars[] = "\\/:*?\"<>|";

TCreateBlockForm::TCreateBlockForm(QWidget* parent) : QDialog(parent) {
    setObjectName("CreateBlockForm");
    Label1 = new QLabel(this);
    NameEdit = new QLineEdit(this);
    CreateDirCheckBox = new QCheckBox(this);
    CreateDirCheckBox->setChecked(true);
    OKButton = NewDialogButton(this, "OKButton");
    CancelButton = NewDialogButton(this, "CancelButton");
    // Enter in the name presses OK.
    OKButton->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(NameEdit);
    layout->addWidget(CreateDirCheckBox);
    layout->addLayout(ButtonRow({OKButton, CancelButton}));
    connect(OKButton, &QPushButton::clicked, this, &TCreateBlockForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The function name of block decides the endings: when TextToPath gives "Plant", a MAIN block gets
// the folder "Plant.m" and the file "Plant.m.ab", any other block, or none, gets "Plant" and
// "Plant.ab". FileName is built from DirName, so ".m" has to be appended first.
bool TCreateBlockForm::Execute(TAlgoBlock* block, TAlgoBlock* owner, bool renaming, bool fixed) {
    FBlock = block;
    FOwner = owner;
    FRenaming = renaming;
    FFixed = fixed;
    if (exec() != QDialog::Accepted) return false;
    CreateDir = CreateDirCheckBox->isChecked();
    // CheckName let only a name through that the code page holds whole.
    nName = ToCodePage(NameEdit->text());
    DirName = TextToPath(nName);
    if (block && block->GetFunctionName() == "MAIN") DirName += ".m";
    FileName = DirName + ".ab";
    return true;
}

void TCreateBlockForm::OKButtonClick() {
    if (CheckName()) accept();
}

bool TCreateBlockForm::CheckName() {
    std::string name;
    if (!ExactCodePage(NameEdit->text(), name)) {
        // Kept with "?" in their place, the name would stand for another.
        std::string typed = QToPath(NameEdit->text());
        UserAsk().NameMessage(I18N.Translate("The code page cannot hold a character of the name"),
                              typed + "  (" + FirstForeignCharacter(typed) + ")",
                              TMsgDlgType::mtError, mbOK);
        return false;
    }
    if (name.empty()) {
        UserAsk().MessageBox(I18N.Translate("Please enter some block name"),
                             TMsgDlgType::mtError, mbOK);
        return false;
    }
    // The three special names are refused only as a whole: "a.b" passes, ".." does not.
    if (name == "." || name == ".." || name == "~" ||
        name.find_first_of(ForbiddenNameChars) != std::string::npos) {
        UserAsk().MessageBox(I18N.Translate("Forbidden symbols in block name") + "\n(" +
                                 ForbiddenNameChars + ")",
                             TMsgDlgType::mtError, mbOK);
        return false;
    }
    // Without an owner there are no siblings to compare with, so the name is not tested for
    // duplicates.
    if (FOwner) {
        // Both sides are compared in upper case, so "pump" collides with a sibling "Pump".
        std::string wanted = UpperCopy(name);
        for (TAlgoBlock* child = FOwner->GetItems(); child; child = ChainNext(child)) {
            // The block itself is skipped, so a rename may keep its name or change only its case.
            if (child == FBlock) continue;
            if (UpperCopy(child->GetName()) == wanted) {
                UserAsk().MessageBox(name + " " + I18N.Translate("already exists"),
                                     TMsgDlgType::mtError, mbOK);
                return false;
            }
        }
    }
    return true;
}

// The name starts empty on each show, also for a rename. The device test comes before the MAIN
// test, so a block that has lists is titled as a device whatever its function name.
void TCreateBlockForm::showEvent(QShowEvent* event) {
    NameEdit->clear();
    NameEdit->setFocus();
    bool project = false;
    if (FBlock && FBlock->GetHasLists()) {
        setWindowTitle(Tr("Create a new Device"));
        Label1->setText(Tr("Device Name"));
    } else if (FBlock && FBlock->GetFunctionName() == "MAIN") {
        project = true;
        setWindowTitle(Tr("Create a new Project"));
        Label1->setText(Tr("Project Name"));
        CreateDirCheckBox->setChecked(true);
        // An earlier run of the same form may have left the box disabled, so a project enables it
        // explicitly.
        CreateDirCheckBox->setEnabled(true);
    } else {
        setWindowTitle(Tr("Create a new Block"));
        Label1->setText(Tr("Block Name"));
    }
    if (!project) {
        // With fixed set, the box keeps its last check mark and is locked. Renaming locks it only
        // when the owner has a file name; otherwise the user may still change it.
        if (FOwner && !FOwner->GetFileName().empty()) {
            if (!FFixed) CreateDirCheckBox->setChecked(true);
            CreateDirCheckBox->setEnabled(!FRenaming && !FFixed);
        } else {
            if (!FFixed) CreateDirCheckBox->setChecked(true);
            CreateDirCheckBox->setEnabled(!FFixed);
        }
    }
    CreateDirCheckBox->setText(Tr("Automatically locate the file (recomended)"));
    OKButton->setText(Tr("OK"));
    CancelButton->setText(Tr("Cancel"));
    FitTitle(this);
    QDialog::showEvent(event);
}

TCreateBlockForm& CreateBlockForm() { return EditorForm<TCreateBlockForm>(); }
