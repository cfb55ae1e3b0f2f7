#include "simulator/windows/dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "xml/i18n.h"

namespace {

QString Tr(const char* text) { return QString::fromStdString(I18N.Translate(text)); }

QString AskFileName(QWidget* parent, QFileDialog::AcceptMode mode, const QString& filter,
                    const QString& suffix) {
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
}

}  // namespace

void TQtDialogs::ShowMessage(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QString(), text);
}

bool TQtDialogs::InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                            QString* value) {
    bool ok = false;
    QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, *value, &ok);
    if (ok) *value = text;
    return ok;
}

void TQtDialogs::ShowError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QString(), text);
}

simu::TBindAnswer TQtDialogs::AskBindFailure(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::NoButton, parent);
    QPushButton* abort = box.addButton(QMessageBox::Abort);
    // Closing the box passes over this one binding and loses nothing.
    box.setEscapeButton(box.addButton(QMessageBox::Ignore));
    QPushButton* all = box.addButton(Tr("All"), QMessageBox::AcceptRole);
    box.exec();
    if (box.clickedButton() == abort) return simu::TBindAnswer::Abort;
    if (box.clickedButton() == all) return simu::TBindAnswer::All;
    return simu::TBindAnswer::Ignore;
}

QString TQtDialogs::SaveFileName(QWidget* parent, const QString& filter, const QString& suffix) {
    return AskFileName(parent, QFileDialog::AcceptSave, filter, suffix);
}

QString TQtDialogs::OpenFileName(QWidget* parent, const QString& filter, const QString& suffix) {
    return AskFileName(parent, QFileDialog::AcceptOpen, filter, suffix);
}
