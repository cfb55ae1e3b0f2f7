#include "editor/windows/movefolderform.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/windows/editorforms.h"
#include "editor/windows/qttext.h"
#include "model/fileutils.h"
#include "model/userask.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

TMoveFolderForm::TMoveFolderForm(QWidget* parent) : QDialog(parent) {
    setObjectName("MoveFolderForm");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFixedHeight(Memo1->fontMetrics().lineSpacing() * 4 + 12);
    Progress = new QProgressBar(this);
    Progress->setRange(0, 100);
    Progress->setTextVisible(false);
    DontAskCheckBox = new QCheckBox(this);
    YesButton = NewDialogButton(this, "YesButton");
    NoButton = NewDialogButton(this, "NoButton");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addWidget(Progress);
    layout->addWidget(DontAskCheckBox);
    layout->addLayout(ButtonRow({YesButton, NoButton}));
    resize(380, 200);
    connect(YesButton, &QPushButton::clicked, this, &TMoveFolderForm::YesButtonClick);
    connect(NoButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TMoveFolderForm::Execute(const std::string& source, const std::string& target,
                              bool& dontAsk, TFolderKind kind) {
    Source = source;
    Target = target;
    const char* what =
        kind == TFolderKind::CustomBlocks ? "Custom blocks folder" : "Projects folder";
    Memo1->setPlainText(FromCodePage(I18N.Translate(what) + " " +
                                     I18N.Translate("is currently located") + "\n" +
                                     I18N.Translate("in the Program Files directory") + "\n\n" +
                                     I18N.Translate("Do you want to move it to \"My Documents\"?")));
    DontAskCheckBox->setChecked(false);
    Moved = false;
    exec();
    dontAsk = DontAskCheckBox->isChecked();
    return Moved;
}

void TMoveFolderForm::YesButtonClick() {
    // The progress lets events in; a second press must not start another move.
    YesButton->setEnabled(false);
    NoButton->setEnabled(false);
    Moved = MoveFolder();
    YesButton->setEnabled(true);
    NoButton->setEnabled(true);
    if (!Moved) {
        std::string text = I18N.Translate("Unable to move the folder");
        if (!Taken.empty())
            text += "\n'" + ShownPath(Taken) + "' " + I18N.Translate("already exists");
        if (!Failure.empty()) text += "\n" + ShownPath(Failure);
        UserAsk().MessageBox(text, TMsgDlgType::mtError, mbOK);
    } else if (!Kept.empty()) {
        UserAsk().MessageBox(KeptEntriesText(Kept), TMsgDlgType::mtWarning, mbOK);
    }
    accept();
}

bool TMoveFolderForm::MoveFolder() {
    Taken.clear();
    Failure.clear();
    Kept.clear();
    // A folder moved onto itself, into itself or into a folder that holds
    // it would lose the files it is copied over.
    if (FoldersOverlap(Source, Target)) return false;
    // The user's own files in the target are never replaced: a target that
    // holds any name the move would write keeps everything, and so does the
    // source.
    Taken = FirstTakenName(Source, Target);
    if (!Taken.empty()) return false;
    Total = CountFiles(Source);
    Progress->setValue(1);
    Copied = Deleted = 0;
    // A copy that fails takes away what it made, so that the names are
    // free for the next try, and leaves the source as it was.
    std::vector<TCopiedEntry> copied;
    if (!CopyBlockFolder(Source, Target, [this] { CopyProgress(); }, &Failure, &copied))
        return false;
    // Only what was copied goes: a file written into the source meanwhile
    // stays there, and Kept names it.
    Kept = DeleteCopiedEntries(copied, [this] { DeleteProgress(); });
    return true;
}

void TMoveFolderForm::CopyProgress() {
    ++Copied;
    ShowPosition(Total == 0 ? 80 : int(int64_t(Copied) * 79 / Total + 1));
}

void TMoveFolderForm::DeleteProgress() {
    ++Deleted;
    ShowPosition(Total == 0 ? 100 : int(int64_t(Deleted) * 20 / Total + 80));
}

void TMoveFolderForm::ShowPosition(int position) {
    if (position == Progress->value()) return;
    Progress->setValue(position);
    QCoreApplication::processEvents();
}

void TMoveFolderForm::showEvent(QShowEvent* event) {
    Progress->setValue(0);
    setWindowTitle(Tr("Move folder?"));
    DontAskCheckBox->setText(Tr("Don't ask me again"));
    YesButton->setText(Tr("Yes"));
    NoButton->setText(Tr("No"));
    FitTitle(this);
    QDialog::showEvent(event);
}

TMoveFolderForm& MoveFolderForm() { return EditorForm<TMoveFolderForm>(); }
