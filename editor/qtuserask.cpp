/*
 * Asks the user through Qt's modal dialogs and returns the answers in the program's own types.
 * Text is converted from the code page to QString on the way in and back on the way out, with
 * paths going through PathToQ and QToPath instead. The methods that fill a string write to it only
 * when the user accepts, so after a false the caller's value is unchanged.
 */
#include "editor/qtuserask.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "editor/qttext.h"

namespace {

// Looked up afresh for each dialog, so that one opened from another dialog lies above it. With no
// active window it is null and the dialog has no parent.
QWidget* DialogParent() { return QApplication::activeWindow(); }

const char* TypeCaption(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning: return "Warning";
    case TMsgDlgType::mtError: return "Error";
    case TMsgDlgType::mtInformation: return "Information";
    case TMsgDlgType::mtConfirmation: return "Confirm";
    }
    return "Information";
}

QMessageBox::Icon TypeIcon(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning: return QMessageBox::Warning;
    case TMsgDlgType::mtError: return QMessageBox::Critical;
    case TMsgDlgType::mtInformation: return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The system's default extension added to a name that has none.
std::string WithDefaultExt(std::string name, const std::string& ext) {
    // An empty name stays empty instead of becoming a bare extension.
    if (ext.empty() || name.empty()) return name;
    size_t slash = name.rfind('/');
    size_t dot = name.rfind('.');
    // A dot before the last slash belongs to a folder: "/a.b/name" with "txt" becomes
    // "/a.b/name.txt", while "/a/name.old" is kept.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        name += "." + ext;
    return name;
}

}  // namespace

QString QtFileFilter(const std::string& filter) {
    QStringList parts = FromCodePage(filter).split('|');
    QStringList filters;
    // Captions and patterns alternate: "Text|*.txt;*.log|All|*" becomes "Text (*.txt *.log);;All
    // (*)". A last caption without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        filters << parts[i] + " (" + patterns + ")";
    }
    return filters.join(";;");
}

TMsgButton TQtUserAsk::MessageBox(const std::string& text, TMsgDlgType type, int32_t buttons) {
    QMessageBox box(TypeIcon(type), Tr(TypeCaption(type)), FromCodePage(text),
                    QMessageBox::NoButton, DialogParent());
    // One table serves both ways: from the bits of buttons to Qt's buttons, and from the button
    // pressed back to a TMsgButton.
    const struct {
        TMsgButton Button;
        QMessageBox::StandardButton Standard;
        const char* Caption;
    } rows[] = {
        {mbYes, QMessageBox::Yes, "&Yes"},
        {mbNo, QMessageBox::No, "&No"},
        {mbOK, QMessageBox::Ok, "OK"},
        {mbCancel, QMessageBox::Cancel, "Cancel"},
    };
    for (const auto& row : rows)
        if (buttons & row.Button) box.addButton(row.Standard)->setText(Tr(row.Caption));
    // With none of the known bits set the box still gets a button to close it, and the answer is
    // mbOK.
    if (box.buttons().isEmpty()) box.addButton(QMessageBox::Ok)->setText(Tr("OK"));
    int chosen = box.exec();
    for (const auto& row : rows)
        if (chosen == row.Standard) return row.Button;
    // Closing the box is the cancel when one is offered.
    return (buttons & mbCancel) ? mbCancel : (buttons & mbNo) ? mbNo : mbOK;
}

bool TQtUserAsk::InputQuery(const std::string& caption, const std::string& prompt,
                            std::string* value) {
    bool ok = false;
    QString answer = QInputDialog::getText(DialogParent(), FromCodePage(caption),
                                           FromCodePage(prompt), QLineEdit::Normal,
                                           FromCodePage(*value), &ok);
    // ok tells an accepted empty text from a cancel; both may come back as an empty string.
    if (ok) *value = ToCodePage(answer);
    return ok;
}

bool TQtUserAsk::OpenFileName(const TFileDialogArgs& args, std::string* fileName) {
    // A name already given wins over InitialDir and is where the dialog starts.
    QString start = fileName->empty() ? PathToQ(args.InitialDir) : PathToQ(*fileName);
    QString chosen = QFileDialog::getOpenFileName(DialogParent(), FromCodePage(args.Title), start,
                                                  QtFileFilter(args.Filter));
    if (chosen.isEmpty()) return false;
    *fileName = QToPath(chosen);
    return true;
}

bool TQtUserAsk::SaveFileName(const TFileDialogArgs& args, std::string* fileName) {
    QString start = PathToQ(args.InitialDir);
    if (!fileName->empty()) start = PathToQ(*fileName);
    QFileDialog::Options options;
    // Qt asks before overwriting unless told not to, so the flag is the reverse of
    // OverwritePrompt.
    if (!args.OverwritePrompt) options |= QFileDialog::DontConfirmOverwrite;
    QString chosen = QFileDialog::getSaveFileName(DialogParent(), FromCodePage(args.Title), start,
                                                  QtFileFilter(args.Filter), nullptr, options);
    if (chosen.isEmpty()) return false;
    *fileName = WithDefaultExt(QToPath(chosen), args.DefaultExt);
    return true;
}

bool TQtUserAsk::SelectFolder(const std::string& caption, std::string* folder) {
    QString chosen = QFileDialog::getExistingDirectory(DialogParent(), FromCodePage(caption),
                                                       PathToQ(*folder));
    if (chosen.isEmpty()) return false;
    *folder = QToPath(chosen);
    return true;
}

// Returns the index into items, with separators counted: in "Cut", "-", "Paste" the last gives 2.
// The index travels in the action's data; a menu dismissed without a choice gives -1.
int32_t TQtUserAsk::PopupMenu(const std::vector<std::string>& items) {
    QMenu menu(DialogParent());
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == "-")
            menu.addSeparator();
        else
            menu.addAction(FromCodePage(items[i]))->setData(qlonglong(i));
    }
    QAction* picked = menu.exec(QCursor::pos());
    return picked ? int32_t(picked->data().toLongLong()) : -1;
}
