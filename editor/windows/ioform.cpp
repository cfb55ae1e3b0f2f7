/*
 * Offers the terminals one parameter can be bound to as radio buttons and moves the binding to the
 * chosen one. Execute fills Items and ItemTerminals side by side, lays the buttons out, runs the
 * dialog and then compares the choice with the binding found while filling. The buttons stay after
 * closing and are deleted at the start of the next run.
 */
#include "editor/windows/ioform.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/windows/editorforms.h"
#include "editor/windows/qttext.h"
#include "model/algoblock.h"
#include "model/mylist.h"
#include "model/pars.h"
#include "model/terminal.h"

namespace {

constexpr int kColumns = 3;

}  // namespace

TIOForm::TIOForm(QWidget* parent) : QDialog(parent) {
    setObjectName("IOForm");
    IOLabel = new QLabel(this);
    QFont font = IOLabel->font();
    font.setPixelSize(13);
    IOLabel->setFont(font);
    TerminalsGroup = new QGroupBox(this);
    TerminalsGroup->setObjectName("TerminalsGroup");
    auto* grid = new QGridLayout(TerminalsGroup);
    for (int column = 0; column < kColumns; ++column) grid->setColumnStretch(column, 1);
    OKButton = NewDialogButton(this, "OKButton");
    CancelButton = NewDialogButton(this, "CancelButton");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(IOLabel);
    layout->addWidget(TerminalsGroup, 1);
    layout->addLayout(ButtonRow({OKButton, CancelButton}));
    resize(585, 445);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TIOForm::Execute(TAlgoBlock* block, TPars* parameter, TExtImage* surface) {
    if (!block || !parameter) return false;
    IOLabel->setText(FromCodePage(parameter->GetParameterName() + " - " + parameter->GetComment()));
    ClearItems();
    // "NONE" starts as the choice; checking a bound terminal's button below turns it off, as
    // buttons of one parent are exclusive.
    AddItem(Tr("NONE"), nullptr)->setChecked(true);
    TTerminal* current = nullptr;
    for (TTerminal* terminal = block->GetTerminals(); terminal; terminal = ChainNext(terminal)) {
        TPars* bound = terminal->GetParameter();
        // A terminal taken by another parameter is not offered; one bound to this parameter is, so
        // that it can be kept.
        if (bound && bound != parameter) continue;
        TMyList* array = block->FindArrayOfTerminal(terminal);
        if (!array || array->IndexOf(parameter) < 0) continue;
        QRadioButton* item = AddItem(FromCodePage(terminal->GetTermName()), terminal);
        if (bound == parameter) {
            item->setChecked(true);
            current = terminal;
        }
    }
    // A radio group fills its columns from top to bottom.
    auto* grid = static_cast<QGridLayout*>(TerminalsGroup->layout());
    // Rounded up: 7 items give (7 + 2) / 3 = 3 rows, and item 4 goes to row 1, column 1. "NONE" is
    // always there, so rows is at least 1 and the divisions below are valid.
    int rows = (static_cast<int>(Items.size()) + kColumns - 1) / kColumns;
    for (size_t k = 0; k < Items.size(); ++k)
        grid->addWidget(Items[k], static_cast<int>(k) % rows, static_cast<int>(k) / rows);
    if (exec() != QDialog::Accepted) return false;

    TTerminal* chosen = nullptr;
    for (size_t k = 0; k < Items.size(); ++k)
        if (Items[k]->isChecked()) chosen = ItemTerminals[k];
    // OK without a change still counts as success, but nothing is bound or redrawn.
    if (chosen == current) return true;
    if (surface) block->Draw(*surface, 1);
    // The old terminal lets go before the new one is bound, so the two do not hold the parameter
    // at once. Either may be null: no binding before, or "NONE" chosen.
    if (current) current->SetParameter(nullptr);
    if (chosen) chosen->SetParameter(parameter);
    if (surface) {
        block->Draw(*surface, 0);
        block->RepaintImages();
    }
    return true;
}

QRadioButton* TIOForm::AddItem(const QString& caption, TTerminal* terminal) {
    auto* item = new QRadioButton(caption, TerminalsGroup);
    Items.push_back(item);
    ItemTerminals.push_back(terminal);
    return item;
}

void TIOForm::ClearItems() {
    for (QRadioButton* item : Items) delete item;
    Items.clear();
    ItemTerminals.clear();
}

void TIOForm::showEvent(QShowEvent* event) {
    setWindowTitle(Tr("I/O Connection"));
    OKButton->setText(Tr("OK"));
    CancelButton->setText(Tr("Cancel"));
    FitTitle(this);
    QDialog::showEvent(event);
}

TIOForm& IOForm() { return EditorForm<TIOForm>(); }
