/*
 * Shows the simulator window's modal message, input and file boxes through Qt and turns the user's
 * click into a return value. Both file questions run through AskFileName, which sets the save or
 * open behaviour from the mode it is given. Each box blocks its caller in an event loop of its
 * own, so timers and other events of the application can still be delivered while it is open.
 */
#include "simulator/windows/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "qtcanvas/qtcanvas.h"

namespace {

// Cancelling and accepting with nothing selected both give an empty string, which the main window
// takes as nothing to do.
QString AskFileName(QWidget* parent, QFileDialog::AcceptMode mode, const QString& filter,
                    const QString& suffix) {
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setAcceptMode(mode);
    // Saving may name a file that does not exist yet; opening has to pick one that does.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
}

}  // namespace

void WidenToTitle(QWidget* window) {
    // The window manager's title font is unknown; the application's title
    // bar font stands for it, and the icon and three buttons take the rest.
    constexpr int kTitleBarExtra = 120;
    // adjustSize comes first so that width() is the natural width to compare with. A title of 300
    // pixels needs 420, so a box 350 wide grows to 420 and keeps its height, while one 500 wide
    // stays as it is.
    window->adjustSize();
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    const int need = metrics.horizontalAdvance(window->windowTitle()) + kTitleBarExtra;
    if (window->width() < need) window->resize(need, window->height());
}

QString NotANumberMessage(const QString& text) {
    return "'" + text + "' " + Tr("is not a valid floating point value");
}

void TQtDialogs::ShowMessage(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QString(), text);
}

bool TQtDialogs::InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                            QString* value) {
    QInputDialog box(parent);
    box.setObjectName("ValueBox");
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextValue(*value);
    box.setOkButtonText(Tr("OK"));
    box.setCancelButtonText(Tr("Cancel"));
    WidenToTitle(&box);
    // Leaving here keeps *value untouched, so after Cancel the caller still holds its default.
    if (box.exec() != QDialog::Accepted) return false;
    *value = box.textValue();
    return true;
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
    // The buttons are compared by pointer because "All" is not a standard button. Ignore, and
    // Escape through it, falls to the last return.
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
