/*
 * Shows a block's terminals as rows of a label and a combo box and binds each terminal to the
 * element chosen in its row. Execute stores the block and builds the rows, ComboChange keeps one
 * element from being chosen twice, and ApplyActionExecute writes the choices to the terminals.
 * Each combo item carries the address of its element as data, and the rows keep plain pointers to
 * terminals, so done frees them as soon as the dialog ends. The three vectors of a column run in
 * parallel: index k is the same row in each.
 */
#include "editor/windows/ioconnectform.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "editor/windows/editorforms.h"
#include "editor/windows/qttext.h"
#include "model/algoblock.h"
#include "model/mylist.h"
#include "model/pars.h"
#include "model/terminal.h"
#include "model/userask.h"
#include "xml/i18n.h"

namespace {

// Pixels. A label spans 20 to 60 and a combo 80 to 265; with a margin of 10 a row needs 275, which
// leaves 25 of the group's 300 for its frame and a scroll bar.
constexpr int kGroupWidth = 300;
constexpr int kComboLeft = 80;
constexpr int kComboWidth = 185;
constexpr int kLabelLeft = 20;
constexpr int kLabelWidth = 40;

// Null has two meanings here: nothing is chosen (index -1), or "-NONE-" is, whose data is 0. A
// caller that must tell them apart looks at currentIndex first, as ApplyActionExecute does.
TPars* ChosenElement(const QComboBox* combo) {
    if (combo->currentIndex() < 0) return nullptr;
    return reinterpret_cast<TPars*>(combo->currentData().value<quintptr>());
}

// A group whose title and row labels carry the column's colour.
QGroupBox* NewColumn(QWidget* parent, const char* name, const QColor& colour, QScrollArea*& box,
                     const char* boxName) {
    auto* group = new QGroupBox(parent);
    group->setObjectName(name);
    group->setFixedWidth(kGroupWidth);
    // Font and palette pass down to child widgets, which is how the row labels made later get the
    // colour. AddRow sets both back for the combo boxes.
    QFont font = group->font();
    font.setPixelSize(13);
    group->setFont(font);
    QPalette palette = group->palette();
    palette.setColor(QPalette::WindowText, colour);
    group->setPalette(palette);
    box = new QScrollArea(group);
    box->setObjectName(boxName);
    box->setFrameShape(QFrame::NoFrame);
    // The scroll area owns this widget. It has no layout, so AddRow places the rows by coordinates
    // and resizes it itself.
    box->setWidget(new QWidget);
    // Has to come after setWidget, which switches the background filling on.
    box->widget()->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(box);
    return group;
}

}  // namespace

TIOConnectForm::TIOConnectForm(QWidget* parent) : QDialog(parent) {
    setObjectName("IOConnectForm");
    auto* Panel2 = new QWidget(this);
    InputGroup = NewColumn(Panel2, "InputGroup", QColor(255, 0, 0), InputBox, "InputBox");
    OutputGroup = NewColumn(Panel2, "OutputGroup", QColor(0, 0, 255), OutputBox, "OutputBox");
    auto* columns = new QHBoxLayout(Panel2);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(5);
    columns->addWidget(InputGroup);
    columns->addWidget(OutputGroup);
    OKButton = NewDialogButton(this, "OKButton");
    ApplyBtn = NewDialogButton(this, "ApplyBtn");
    CancelButton = NewDialogButton(this, "CancelButton");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 5);
    layout->addWidget(Panel2, 1);
    auto* buttons = ButtonRow({OKButton, ApplyBtn, CancelButton});
    buttons->setContentsMargins(5, 0, 5, 0);
    layout->addLayout(buttons);
    resize(605, 403);
    // Applying comes before accept, because accept leads to done, and done deletes the rows the
    // choices are read from.
    connect(OKButton, &QPushButton::clicked, this, [this] {
        ApplyActionExecute();
        accept();
    });
    connect(ApplyBtn, &QPushButton::clicked, this, &TIOConnectForm::ApplyActionExecute);
    // Cancel only closes the window; bindings already made with Apply stay.
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TIOConnectForm::Execute(TAlgoBlock* block, TExtImage* surface) {
    FBlock = block;
    FSurface = surface;
    BuildRows();
    return exec() == QDialog::Accepted;
}

void TIOConnectForm::BuildRows() {
    FreeRows();
    if (!FBlock) return;
    for (TTerminal* terminal = FBlock->GetTerminals(); terminal; terminal = ChainNext(terminal)) {
        TMyList* array = FBlock->FindArrayOfTerminal(terminal);
        // A terminal without an array has no elements to offer and gets no row.
        if (!array) continue;
        if (array->GetIOType() == ioOutput)
            AddRow(Outputs, OutputBox, terminal, array);
        else
            AddRow(Inputs, InputBox, terminal, array);
    }
}

void TIOConnectForm::AddRow(TColumn& column, QScrollArea* box, TTerminal* terminal,
                            TMyList* array) {
    QWidget* rows = box->widget();
    int row = static_cast<int>(column.Combos.size());
    auto* combo = new QComboBox(rows);
    QFont font = QApplication::font();
    font.setPointSize(8);
    combo->setFont(font);
    combo->setPalette(QApplication::palette());
    // Asked after the font is set, since the hint depends on it.
    int height = combo->sizeHint().height();
    // Rows are a combo height plus 10 apart, starting at 10: with a height of 22, row 0 lies at 10
    // and row 1 at 32 * 1 + 10 = 42.
    int top = (height + 10) * row + 10;
    combo->setGeometry(kComboLeft, top, kComboWidth, height);
    FillCombo(combo, terminal, array);
    // activated comes only from the user's own choice, so the index changes made by FillCombo do
    // not lead back into ComboChange.
    connect(combo, &QComboBox::activated, this, [this, combo] { ComboChange(combo); });
    auto* label = new QLabel(FromCodePage(terminal->GetTermName()), rows);
    label->setGeometry(kLabelLeft, top, kLabelWidth, height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column.Labels.push_back(label);
    column.Combos.push_back(combo);
    column.Terminals.push_back(terminal);
    // The area grows with each row to just below it; in the example above, row 1 makes it 42 + 22
    // + 10 = 74 high.
    rows->resize(kComboLeft + kComboWidth + 10, top + height + 10);
    combo->show();
    label->show();
}

void TIOConnectForm::FillCombo(QComboBox* combo, TTerminal* terminal, TMyList* array) {
    combo->clear();
    combo->addItem("-" + Tr("NONE") + "-", QVariant::fromValue<quintptr>(0));
    // Set after the first item is added, because adding to an empty combo selects that item. -1
    // stands for a bound element not found yet: if the loop skips it as connected, the index stays
    // -1 and applying leaves the binding alone.
    combo->setCurrentIndex(terminal->GetParameter() ? -1 : 0);
    for (TPars* element : array->GetParams()) {
        if (FBlock->IsParConnected(element)) continue;
        combo->addItem(FromCodePage(element->GetParameterName() + " - " + element->GetComment()),
                       QVariant::fromValue(reinterpret_cast<quintptr>(element)));
        if (element == terminal->GetParameter()) combo->setCurrentIndex(combo->count() - 1);
    }
}

void TIOConnectForm::ComboChange(QComboBox* combo) {
    TPars* chosen = ChosenElement(combo);
    // "-NONE-" may stand in any number of rows, so it is not checked.
    if (!chosen) return;
    TTerminal* terminal = nullptr;
    for (TColumn* column : {&Inputs, &Outputs})
        for (size_t k = 0; k < column->Combos.size() && !terminal; ++k)
            if (column->Combos[k] == combo) terminal = column->Terminals[k];
    if (!terminal) return;
    for (TColumn* column : {&Inputs, &Outputs}) {
        for (QComboBox* other : column->Combos) {
            if (other == combo || ChosenElement(other) != chosen) continue;
            UserAsk().MessageBox(I18N.Translate("The pin has already been connected") + " '" +
                                     chosen->GetParameterName() + "'",
                                 TMsgDlgType::mtError, mbOK);
            // Refilling returns the row to the element its terminal is bound to now. With A bound,
            // B chosen but not applied, and then a refused C, the row shows A again.
            FillCombo(combo, terminal, FBlock->FindArrayOfTerminal(terminal));
            return;
        }
    }
}

void TIOConnectForm::ApplyActionExecute() {
    if (!FBlock) return;
    // The two Draw calls enclose the changes: the one with 1 runs while the old bindings still
    // hold, the one with 0 when the new ones are in place.
    if (FSurface) FBlock->Draw(*FSurface, 1);
    for (TColumn* column : {&Inputs, &Outputs}) {
        for (size_t k = 0; k < column->Combos.size(); ++k) {
            // A terminal bound to an element no longer offered keeps it.
            if (column->Combos[k]->currentIndex() < 0) continue;
            column->Terminals[k]->SetParameter(ChosenElement(column->Combos[k]));
        }
    }
    if (FSurface) FBlock->Draw(*FSurface, 0);
}

void TIOConnectForm::showEvent(QShowEvent* event) {
    setWindowTitle(Tr("I/O Connections"));
    InputGroup->setTitle(Tr("Inputs"));
    OutputGroup->setTitle(Tr("Outputs"));
    OKButton->setText(Tr("OK"));
    ApplyBtn->setText(Tr("Apply"));
    CancelButton->setText(Tr("Cancel"));
    // 300 + 300 + 5 gives the constructor's 605; the height is kept as it is.
    resize(InputGroup->width() + OutputGroup->width() + 5, height());
    FitTitle(this);
    QDialog::showEvent(event);
}

// OK, Cancel and closing the window all end here, so the rows never outlive the dialog's run.
void TIOConnectForm::done(int result) {
    QDialog::done(result);
    FreeRows();
}

void TIOConnectForm::FreeRows() {
    for (TColumn* column : {&Inputs, &Outputs}) {
        for (QLabel* label : column->Labels) delete label;
        // Deleting a widget also takes it out of its parent; the emptied column then keeps no
        // pointer to it.
        for (QComboBox* combo : column->Combos) delete combo;
        *column = TColumn();
    }
}

TIOConnectForm& IOConnectForm() { return EditorForm<TIOConnectForm>(); }
