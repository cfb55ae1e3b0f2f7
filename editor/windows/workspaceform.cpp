#include "editor/windows/workspaceform.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <climits>

#include "editor/windows/editorforms.h"
#include "editor/windows/qttext.h"
#include "model/algoblock.h"
#include "model/userask.h"
#include "xml/i18n.h"

namespace {

// A typed number is taken as it is, only never above 1000; anything else
// brings the stored number back into the field. A number too far below
// zero for the block to store is refused with a message, and the stored one
// comes back too. false when the field was refused.
bool CheckField(QLineEdit* edit, int32_t& value) {
    const QString typed = edit->text();
    static const QRegularExpression integer("^\\s*[+-]?[0-9]+\\s*$");
    if (!integer.match(typed).hasMatch()) {
        edit->setText(QString::number(value));
        return true;
    }
    bool ok = false;
    qlonglong number = typed.trimmed().toLongLong(&ok);
    // Digits beyond any 64-bit number are far outside either way.
    if (!ok) number = typed.trimmed().startsWith('-') ? LLONG_MIN : LLONG_MAX;
    if (number > 1000) {
        value = 1000;
        return true;
    }
    if (!TAlgoBlock::WorkspFits(number)) {
        // The field shows the stored number before the box takes the
        // focus, so that leaving the field finds nothing more to refuse.
        edit->setText(QString::number(value));
        UserAsk().MessageBox(I18N.Translate("Workspace size out of range") + "\n'" +
                                 typed.toStdString() + "'",
                             TMsgDlgType::mtError, mbOK);
        return false;
    }
    value = int32_t(number);
    return true;
}

}  // namespace

TWorkSpaceForm::TWorkSpaceForm(QWidget* parent) : QDialog(parent) {
    setObjectName("WorkSpaceForm");
    Label1 = new QLabel(this);
    WidthEdit = new QLineEdit(this);
    Label2 = new QLabel(this);
    Label4 = new QLabel(this);
    HeightEdit = new QLineEdit(this);
    Label3 = new QLabel(this);
    OKButton = NewDialogButton(this, "OKButton");
    CancelButton = NewDialogButton(this, "CancelButton");
    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(WidthEdit, 0, 1);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(Label4, 1, 0);
    grid->addWidget(HeightEdit, 1, 1);
    grid->addWidget(Label3, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow({OKButton, CancelButton}));
    // Enter in a field takes its number and leaves the dialog open.
    connect(WidthEdit, &QLineEdit::returnPressed, this, &TWorkSpaceForm::WidthEditExit);
    connect(HeightEdit, &QLineEdit::returnPressed, this, &TWorkSpaceForm::HeightEditExit);
    WidthEdit->installEventFilter(this);
    HeightEdit->installEventFilter(this);
    connect(OKButton, &QPushButton::clicked, this, [this] {
        // Pressing OK leaves the field being typed in; a field refused
        // keeps the dialog open.
        if (WidthEditExit() && HeightEditExit()) accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TWorkSpaceForm::Execute(int32_t& width, int32_t& height) {
    Width = width;
    Height = height;
    WidthEdit->setText(QString::number(Width));
    HeightEdit->setText(QString::number(Height));
    if (exec() != QDialog::Accepted) return false;
    width = Width;
    height = Height;
    return true;
}

bool TWorkSpaceForm::WidthEditExit() { return CheckField(WidthEdit, Width); }

bool TWorkSpaceForm::HeightEditExit() { return CheckField(HeightEdit, Height); }

void TWorkSpaceForm::showEvent(QShowEvent* event) {
    setWindowTitle(Tr("Workspace Parameters"));
    Label1->setText(Tr("Width"));
    Label4->setText(Tr("Height"));
    Label2->setText(Tr("mm"));
    Label3->setText(Label2->text());
    OKButton->setText(Tr("OK"));
    CancelButton->setText(Tr("Cancel"));
    FitTitle(this);
    QDialog::showEvent(event);
}

bool TWorkSpaceForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == WidthEdit) WidthEditExit();
        if (watched == HeightEdit) HeightEditExit();
    }
    return QDialog::eventFilter(watched, event);
}

TWorkSpaceForm& WorkSpaceForm() { return EditorForm<TWorkSpaceForm>(); }
