/*
 * Lets the user pick a folder from a tree and keeps the choice in FDirectory. That member outlives
 * the tree: showing the dialog builds the model and selects FDirectory in it, moving through the
 * tree updates FDirectory, and hiding the dialog drops the model again. Execute hands the folder
 * to the caller only after OK. The label below the tree shows the path, shortened anew whenever
 * the folder or the dialog's size changes.
 */
#include "editor/windows/opendirform.h"

#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "editor/settings/editorfolders.h"
#include "editor/windows/editorforms.h"
#include "editor/windows/qttext.h"
#include "model/fileutils.h"

TOpenDirForm::TOpenDirForm(QWidget* parent) : QDialog(parent) {
    setObjectName("OpenDirForm");
    DirectoryListBox = new QTreeView(this);
    DirectoryListBox->setHeaderHidden(true);
    DirLabel = new QLabel(this);
    DirLabel->setObjectName("DirLabel");
    DirLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A label's minimum width otherwise follows its text, and a long path would keep the dialog
    // from being made narrower.
    DirLabel->setMinimumWidth(1);
    Label1 = new QLabel(this);
    OKButton = NewDialogButton(this, "OKButton");
    CancelButton = NewDialogButton(this, "CancelButton");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DirectoryListBox, 1);
    layout->addWidget(Label1);
    layout->addWidget(DirLabel);
    layout->addLayout(ButtonRow({OKButton, CancelButton}));
    resize(360, 420);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // There is no model yet, so this only sets the folder and its label; the tree selects it when
    // the dialog first shows.
    SetDirectory(QToPath(QDir::homePath()));
}

bool TOpenDirForm::Execute(std::string& folder) {
    if (!folder.empty() && FolderExists(folder)) SetDirectory(folder);
    ShowDirectory();
    if (exec() != QDialog::Accepted) return false;
    folder = FDirectory;
    return true;
}

void TOpenDirForm::SetDirectory(const std::string& folder) {
    std::string path = CollapseBackslashes(folder);
    // "/home/ann/" becomes "/home/ann", while the root "/" keeps its only character.
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    FDirectory = path;
    SelectDirectory();
    ShowDirectory();
}

void TOpenDirForm::SelectDirectory() {
    if (!FModel) return;
    QModelIndex index = FModel->index(PathToQ(FDirectory));
    if (!index.isValid()) return;
    DirectoryListBox->setCurrentIndex(index);
    DirectoryListBox->scrollTo(index);
}

void TOpenDirForm::OpenTree() {
    if (FModel) return;
    FModel = new QFileSystemModel(this);
    FModel->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    FModel->setRootPath("/");
    DirectoryListBox->setModel(FModel);
    for (int column = 1; column < FModel->columnCount(); ++column)
        DirectoryListBox->hideColumn(column);
    // setModel gives the view a new selection model, so the connection has to be made after it,
    // each time the tree is opened.
    connect(DirectoryListBox->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!current.isValid() || !FModel) return;
                FDirectory = QToPath(FModel->filePath(current));
                ShowDirectory();
            });
    SelectDirectory();
}

void TOpenDirForm::CloseTree() {
    if (!FModel) return;
    // The view lets go of the model before it is deleted.
    DirectoryListBox->setModel(nullptr);
    delete FModel;
    FModel = nullptr;
}

void TOpenDirForm::ShowDirectory() {
    DirLabel->setText(ShortenedPath(*DirLabel, PathToQ(FDirectory), DirLabel->width()));
    DirLabel->setToolTip(PathToQ(FDirectory));
}

void TOpenDirForm::showEvent(QShowEvent* event) {
    OpenTree();
    setWindowTitle(Tr("Open Directory"));
    Label1->setText(Tr("Open directory path"));
    OKButton->setText(Tr("OK"));
    CancelButton->setText(Tr("Cancel"));
    FitTitle(this);
    QDialog::showEvent(event);
    ShowDirectory();
}

void TOpenDirForm::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // A minimised chooser comes back as it was.
    if (!event->spontaneous()) CloseTree();
}

void TOpenDirForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ShowDirectory();
}

QString ShortenedPath(const QLabel& label, const QString& path, int width) {
    QFontMetrics metrics(label.font());
    if (metrics.horizontalAdvance(path) <= width) return path;
    // Root and last folder kept whole; folders between give way to "...".
    qsizetype first = path.indexOf('/', 1);
    qsizetype last = path.lastIndexOf('/');
    // Without a folder between the root part and the last one, as in "/home/ann" where both
    // searches find position 5, the path is shortened as a whole.
    if (first < 0 || last <= first) return metrics.elidedText(path, Qt::ElideMiddle, width);
    // "/home/ann/work/plans" gives the head "/home/", the middle "ann/work" and the tail "/plans";
    // only the middle is shortened.
    QString head = path.left(first + 1);
    QString tail = path.mid(last);
    QString middle = path.mid(first + 1, last - first - 1);
    int room = width - metrics.horizontalAdvance(head + tail);
    // Head and tail can already be wider than the label, which makes room negative; the middle
    // then gets width 0 and is at least an ellipsis.
    QString shown = metrics.elidedText(middle, Qt::ElideMiddle, room > 0 ? room : 0);
    if (shown.isEmpty()) shown = QStringLiteral("\u2026");
    return head + shown + tail;
}

TOpenDirForm& OpenDirForm() { return EditorForm<TOpenDirForm>(); }
