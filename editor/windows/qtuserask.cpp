/*
 * Asks the user on the model's behalf, each question in a modal Qt dialog or menu that blocks
 * until it is answered. Texts come in and go out in the code page, file names as native bytes, so
 * each method converts on the way in and again on the way out. Message boxes meet in ShowBox and
 * both popup menus in ShowMenu. The methods with a pointer argument read the starting value from
 * it and write it back only when the user accepts, so a cancel leaves the caller's value as it
 * was.
 */
#include "editor/windows/qtuserask.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "editor/windows/qttext.h"
#include "qtcanvas/qtcanvas.h"

namespace {

// Null when no window of the program is active; the dialog then opens without a parent.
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

// Shows the menu at the pointer: an item "-" is a separator, a disabled item
// shows greyed (a submenu too), and sub-items open a submenu only when
// subMenus. Each action holds its item and sub-item, -1 for none.
TMenuPick ShowMenu(const std::vector<TMenuItem>& items, bool subMenus) {
    QMenu menu(DialogParent());
    for (size_t i = 0; i < items.size(); ++i) {
        const TMenuItem& item = items[i];
        // A separator still counts as an item, so the numbers match the caller's vector: in A, -,
        // B a pick of B gives 2.
        if (item.Caption == "-") {
            menu.addSeparator();
            continue;
        }
        if (!subMenus || item.SubItems.empty()) {
            QAction* action = menu.addAction(FromCodePage(item.Caption));
            // The pair travels as a point, x for the item and y for the sub-item: the third item
            // gives (2, -1), its first sub-item (2, 0).
            action->setData(QPoint(int(i), -1));
            action->setEnabled(item.Enabled);
            continue;
        }
        QMenu* sub = menu.addMenu(FromCodePage(item.Caption));
        sub->setEnabled(item.Enabled);
        for (size_t k = 0; k < item.SubItems.size(); ++k)
            sub->addAction(FromCodePage(item.SubItems[k]))->setData(QPoint(int(i), int(k)));
    }
    // exec returns null when the menu is dismissed without a pick, and the caller then gets a
    // default TMenuPick.
    QAction* picked = menu.exec(QCursor::pos());
    if (!picked) return {};
    QPoint at = picked->data().toPoint();
    return {at.x(), at.y()};
}

}  // namespace

// Walks the parts in pairs of description and patterns. A last part without a partner is dropped,
// and an empty filter splits into a single part, so the result is empty too.
QString QtFileFilter(const std::string& filter) {
    QStringList parts = FromCodePage(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // Qt separates patterns by spaces: "*.c;*.h" becomes "*.c *.h".
        patterns.replace(';', ' ');
        // Most descriptions already end with their patterns, as the user
        // should read them; Qt takes the patterns from the last brackets.
        const QString listed = " (" + patterns + ")";
        // With the patterns "*.txt", "Text" becomes "Text (*.txt)", while "Text (*.txt)" stays as
        // it is.
        filters << (parts[i].endsWith(listed) ? parts[i] : parts[i] + listed);
    }
    return filters.join(";;");
}

TMsgButton TQtUserAsk::MessageBox(const std::string& text, TMsgDlgType type, int32_t buttons) {
    return ShowBox(FromCodePage(text), type, buttons);
}

TMsgButton TQtUserAsk::NameMessage(const std::string& text, const std::string& name,
                                   TMsgDlgType type, int32_t buttons) {
    // The name is converted apart from the text, since it holds file name bytes and not code page
    // text.
    return ShowBox(FromCodePage(text) + "\n" + PathToQ(name), type, buttons);
}

TMsgButton TQtUserAsk::ShowBox(const QString& text, TMsgDlgType type, int32_t buttons) {
    QMessageBox box(TypeIcon(type), Tr(TypeCaption(type)), text, QMessageBox::NoButton,
                    DialogParent());
    // The table is read in both directions: from the caller's bits to the buttons of the box, then
    // from the pressed button back to the caller's value. A new kind of button needs just a row
    // here.
    const struct {
        TMsgButton Button;
        QMessageBox::StandardButton Standard;
        const char* Caption;
    } rows[] = {
        {mbYes, QMessageBox::Yes, "&Yes"},
        {mbNo, QMessageBox::No, "&No"},
        {mbYesToAll, QMessageBox::YesToAll, "Yes to &All"},
        {mbNoToAll, QMessageBox::NoToAll, "N&o to All"},
        {mbOK, QMessageBox::Ok, "OK"},
        {mbCancel, QMessageBox::Cancel, "Cancel"},
    };
    // buttons is a bit mask. Setting the text replaces Qt's own caption with the one from the
    // editor's translation.
    for (const auto& row : rows)
        if (buttons & row.Button) box.addButton(row.Standard)->setText(Tr(row.Caption));
    // A mask with none of the bits above would leave a box without a button of ours, so it gets an
    // OK, which the table maps back to mbOK.
    if (box.buttons().isEmpty()) box.addButton(QMessageBox::Ok)->setText(Tr("OK"));
    int chosen = box.exec();
    for (const auto& row : rows)
        if (chosen == row.Standard) return row.Button;
    // Closing the box is the cancel when one is offered.
    return (buttons & mbCancel) ? mbCancel : (buttons & mbNo) ? mbNo : mbOK;
}

// An empty answer confirmed with OK still counts as an answer: value becomes empty and the result
// is true. Characters outside the code page are replaced on the way back.
bool TQtUserAsk::InputQuery(const std::string& caption, const std::string& prompt,
                            std::string* value) {
    bool ok = false;
    QString answer = QInputDialog::getText(DialogParent(), FromCodePage(caption),
                                           FromCodePage(prompt), QLineEdit::Normal,
                                           FromCodePage(*value), &ok);
    if (ok) *value = ToCodePage(answer);
    return ok;
}

bool TQtUserAsk::OpenFileName(const TFileDialogArgs& args, std::string* fileName) {
    // A name already given decides both the folder and the preselected file; InitialDir counts
    // only when there is none.
    QString start = fileName->empty() ? PathToQ(args.InitialDir) : PathToQ(*fileName);
    QString chosen = QFileDialog::getOpenFileName(DialogParent(), FromCodePage(args.Title), start,
                                                  QtFileFilter(args.Filter));
    // Qt reports a cancel as an empty name.
    if (chosen.isEmpty()) return false;
    *fileName = QToPath(chosen);
    return true;
}

bool TQtUserAsk::SaveFileName(const TFileDialogArgs& args, std::string* fileName) {
    QString start = PathToQ(args.InitialDir);
    if (!fileName->empty()) start = PathToQ(*fileName);
    // A dialog object is needed here instead of the static call used for opening, because the
    // suffix and the options have to be set before it runs.
    QFileDialog dialog(DialogParent(), FromCodePage(args.Title), start, QtFileFilter(args.Filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog adds the default extension itself before it looks for the
    // file, so the name it asks about replacing is the name that is written.
    // A native dialog would ask about the name as typed.
    dialog.setDefaultSuffix(FromCodePage(args.DefaultExt));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The Qt option is the negative of the argument: OverwritePrompt true switches it off, and the
    // dialog asks.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !args.OverwritePrompt);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The names already carry the default suffix: "plan" typed with the extension "txt" comes back
    // ending in "plan.txt".
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return false;
    *fileName = QToPath(chosen.front());
    return true;
}

bool TQtUserAsk::SelectFolder(const std::string& caption, std::string* folder) {
    QString chosen = QFileDialog::getExistingDirectory(DialogParent(), FromCodePage(caption),
                                                       PathToQ(*folder));
    if (chosen.isEmpty()) return false;
    *folder = QToPath(chosen);
    return true;
}

// Sub-items are ignored here, so an item that has some is itself a plain entry that can be picked.
int32_t TQtUserAsk::PopupMenu(const std::vector<TMenuItem>& items) {
    return ShowMenu(items, false).Item;
}

TMenuPick TQtUserAsk::PopupSubMenus(const std::vector<TMenuItem>& items) {
    return ShowMenu(items, true);
}

// Works on copies, the preset font and the local colour, and fills in the caller's record only
// after OK. A cancel therefore also drops a colour picked along the way.
bool TQtUserAsk::ChooseFont(TFontChoice* font) {
    // The font dialog of the system also picks the colour: Qt's font
    // choice with a colour button beside it.
    QDialog dialog(DialogParent());
    dialog.setWindowTitle(Tr("Font"));
    auto* fonts = new QFontDialog(&dialog);
    // A QFontDialog is a window of its own by default; as a plain widget it can sit in the layout
    // of the outer dialog.
    fonts->setWindowFlags(Qt::Widget);
    // Its own buttons are left out, as the outer row decides. A native dialog could not be
    // embedded.
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    QFont preset(FromCodePage(font->Name));
    // Qt accepts only point sizes above zero; with no stored size the preset keeps its default
    // one.
    if (font->Size > 0) preset.setPointSize(font->Size);
    preset.setBold(font->Bold);
    preset.setItalic(font->Italic);
    preset.setStrikeOut(font->StrikeOut);
    preset.setUnderline(font->Underline);
    fonts->setCurrentFont(preset);
    // A stored system colour stays as it is unless another is picked.
    int32_t colour = font->Colour;
    auto* colourButton = new QPushButton(Tr("Colour..."), &dialog);
    // The lambda holds the locals by reference, which works because the dialog runs and ends
    // within this method.
    QObject::connect(colourButton, &QPushButton::clicked, &dialog, [&] {
        // A high byte of 0xFF marks a system colour, which has no RGB value to start from, so the
        // picker opens on black. For other values the high byte is masked off: 0x02123456 gives
        // 0x123456.
        QColor start = (uint32_t(colour) >> 24) == 0xFF ? QColor(Qt::black)
                                                          : ToQColor(TColor(colour) & 0xFFFFFF);
        QColor picked = QColorDialog::getColor(start, &dialog);
        // The colour is invalid when the picker was cancelled; the earlier choice then stays.
        if (picked.isValid())
            colour = int32_t(MakeColor(uint8_t(picked.red()), uint8_t(picked.green()),
                                       uint8_t(picked.blue())));
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr("Cancel"));
    // The action role neither accepts nor rejects, so picking a colour leaves the dialog open.
    buttons->addButton(colourButton, QDialogButtonBox::ActionRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return false;
    QFont chosen = fonts->currentFont();
    font->Name = ToCodePage(chosen.family());
    // pointSize is -1 for a font sized in pixels; the stored size is then kept.
    if (chosen.pointSize() > 0) font->Size = chosen.pointSize();
    font->Bold = chosen.bold();
    font->Italic = chosen.italic();
    font->StrikeOut = chosen.strikeOut();
    font->Underline = chosen.underline();
    font->Colour = colour;
    return true;
}
