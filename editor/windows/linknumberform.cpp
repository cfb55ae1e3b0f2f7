/*
 * A modal dialog asks for one link's number. Execute loads the current number, waits in exec, and
 * passes the typed text on only after OK; captions and focus are set on every showing.
 */
#include "editor/windows/linknumberform.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/gestures/diagramgestures.h"
#include "editor/windows/editorforms.h"
#include "editor/windows/qttext.h"
#include "model/link.h"

TLinkNumForm::TLinkNumForm(QWidget* parent) : QDialog(parent) {
    setObjectName("LinkNumForm");
    NumEdit = new QLineEdit(this);
    NumEdit->setObjectName("NumEdit");
    OKButton = NewDialogButton(this, "OKButton");
    CancelButton = NewDialogButton(this, "CancelButton");
    OKButton->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NumEdit);
    layout->addLayout(ButtonRow({OKButton, CancelButton}));
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(173, 90);
}

bool TLinkNumForm::Execute(TLink& link, TExtImage& surface) {
    // The one form keeps its text between uses, so the field is overwritten with this link's
    // number before it is shown.
    NumEdit->setText(QString::number(link.GetNumber()));
    if (exec() != QDialog::Accepted) return false;
    SetOutputLinkNumber(link, surface, LinkNumberFromText(ToCodePage(NumEdit->text())));
    return true;
}

void TLinkNumForm::showEvent(QShowEvent* event) {
    setWindowTitle(Tr("Link Number"));
    OKButton->setText(Tr("OK"));
    CancelButton->setText(Tr("Cancel"));
    FitTitle(this);
    // With the whole number selected, the first digit typed replaces it.
    NumEdit->selectAll();
    NumEdit->setFocus();
    QDialog::showEvent(event);
}

TLinkNumForm& LinkNumForm() { return EditorForm<TLinkNumForm>(); }
