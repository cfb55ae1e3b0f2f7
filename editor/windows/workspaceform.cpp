#include "editor/windows/workspaceform.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "editor/windows/editorforms.h"
#include "editor/windows/qttext.h"

namespace {

// A typed number is taken as it is, only never above 1000; anything else
// brings the stored number back into the field.
void CheckField(QLineEdit* edit, int32_t& value) {
    bool ok = false;
    int typed = edit->text().toInt(&ok);
    if (!ok) {
        edit->setText(QString::number(value));
        return;
    }
    value = typed > 1000 ? 1000 : typed;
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
        // Pressing OK leaves the field being typed in.
        WidthEditExit();
        HeightEditExit();
        accept();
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

void TWorkSpaceForm::WidthEditExit() { CheckField(WidthEdit, Width); }

void TWorkSpaceForm::HeightEditExit() { CheckField(HeightEdit, Height); }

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
