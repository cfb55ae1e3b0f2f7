/*
 * Shows Qt's modal message and text boxes; each call returns once the user closes the box.
 */
#include "simulator/ui/dialogs.h"

#include <QInputDialog>
#include <QMessageBox>

void TQtDialogs::ShowMessage(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QString(), text);
}

bool TQtDialogs::InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                            QString* value) {
    bool ok = false;
    QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, *value, &ok);
    // Cancelling gives an empty string, which must not replace the caller's text.
    if (ok) *value = text;
    return ok;
}
