/*
 * Shows and edits one diagram block in a modal dialog with pages for the block, its parameters,
 * its inputs and outputs, and its lists. Execute lends the form a block, runs the dialog and then
 * stores the Block page through ApplyActionExecute; the other pages write into the model as the
 * user edits, so closing never takes anything back. Rows of the views carry the addresses of model
 * objects, which is why a view is filled again after its objects are deleted. FFilling silences
 * the selection handlers while views are filled, and FClosing silences the fields while the dialog
 * closes.
 */
#include "editor/windows/blockpropsform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "editor/settings/portability.h"
#include "editor/windows/editorforms.h"
#include "editor/windows/mainform.h"
#include "editor/windows/qttext.h"
#include "model/algoblock.h"
#include "model/blockprop.h"
#include "model/checks.h"
#include "model/extralist.h"
#include "model/libfunction.h"
#include "model/modelhost.h"
#include "model/mylist.h"
#include "model/parlist.h"
#include "model/pars.h"
#include "model/userask.h"
#include "model/valuetext.h"
#include "xml/i18n.h"

namespace {

constexpr int kEchoNameLength = 24;
// Limits a list's name in two places: as the longest text of ListNameEdit and by cutting the name
// typed into the prompt of SpeedButton1Click.
constexpr int kListNameLength = 16;
// The extra list of this name is a special case throughout: membership is not a mark in the
// parameter but a property of the owner block that leads to the parameter.
const char* const kUpperLevel = "_UPPERLEVEL";

// The parameter icons: 0 visible input, 1 hidden input, 2 visible output,
// 3 hidden output, 4 a list.
QIcon ParIcon(int index) {
    // Each icon is painted at its first use and kept. A pixmap needs a running application object,
    // so the icons cannot be made as globals before main. The index is not checked and must lie in
    // 0 to 4.
    static QIcon icons[5];
    if (icons[index].isNull()) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        if (index == 4) {
            painter.setPen(QPen(QColor(60, 60, 60), 2));
            for (int y : {4, 8, 12}) painter.drawLine(3, y, 13, y);
        } else {
            QColor colour = index < 2 ? QColor(0, 128, 0) : QColor(0, 0, 200);
            painter.setPen(colour);
            // Even numbers are the visible kinds and get a filled arrow, odd ones only an outline.
            painter.setBrush(index % 2 == 0 ? QBrush(colour) : QBrush(Qt::NoBrush));
            const QPointF arrow[] = {{3, 3}, {13, 8}, {3, 13}};
            painter.drawPolygon(arrow, 3);
        }
        // Painting has to end before the pixmap is copied into the icon.
        painter.end();
        icons[index] = QIcon(pixmap);
    }
    return icons[index];
}

int ParIconIndex(const TParParent& par) {
    // A hidden output gives 2 + 1 = 3, a visible input 0. Whatever is not ioOutput counts as an
    // input. Arrays are accepted as well as single parameters, since both pass as TParParent.
    return (par.GetIOType() == ioOutput ? 2 : 0) + (par.GetVisible() ? 0 : 1);
}

template <class T>
T* RowObject(const QTreeWidgetItem* item) {
    // The row holds a bare address without its type, so T must be the very class that SetRowObject
    // was given; no cast between base and derived class takes place. No row, or a row without an
    // object, gives null. The row does not own the object and does not notice when it is deleted.
    return item ? reinterpret_cast<T*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

void SetRowObject(QTreeWidgetItem* item, const void* object) {
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
}

QTreeWidget* NewReportView(QWidget* parent, const char* name, int columns) {
    auto* view = new QTreeWidget(parent);
    view->setObjectName(name);
    view->setColumnCount(columns);
    view->setRootIsDecorated(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The user may not sort: in the views of parameters the row number also serves as the position
    // in the block's chain when a row is moved.
    view->setSortingEnabled(false);
    view->header()->setSectionsClickable(false);
    return view;
}

QToolButton* NewToolButton(QWidget* parent, const char* name, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    return button;
}

void Error(const std::string& text) {
    UserAsk().MessageBox(text, TMsgDlgType::mtError, mbOK);
}

bool Confirm(const std::string& text) {
    // Any answer other than Yes counts as a refusal.
    return UserAsk().MessageBox(text, TMsgDlgType::mtConfirmation, mbYes | mbNo) == mbYes;
}

std::string NotValidFor(const std::string& text, const std::string& what) {
    // The translated phrase brings its own blanks at both ends, so none are added here: "abc" and
    // "network number" join to "abc is not a valid value for network number".
    return text + I18N.Translate(" is not a valid value for ") + what;
}

std::string ArrayDimensionError(const char* fault) {
    // fault is passed untranslated and begins with a blank, as in " is too small"; the two parts
    // are translated separately and then joined.
    return I18N.Translate("array dimension") + I18N.Translate(fault);
}

std::string ListExists(const std::string& name) {
    return I18N.Translate("List already exists") + "\n'" + name + "'";
}

TAlgoBlock& RootOf(TAlgoBlock& block) {
    // Climbs until a block has no owner. The list functions start from this topmost block when
    // they rename references, so that the change is not confined to the block being edited.
    TAlgoBlock* root = &block;
    while (root->GetOwnerBlock()) root = root->GetOwnerBlock();
    return *root;
}

// Swaps two rows of a report view, keeping the moved one selected.
void SwapRows(QTreeWidget* view, int row, int other) {
    if (row < 0 || other < 0 || row >= view->topLevelItemCount() ||
        other >= view->topLevelItemCount())
        return;
    // Taking a row out and putting it back swaps only neighbours: in A B C, row 2 with other 1
    // gives A C B, but with other 0 it would give C A B. The callers pass a distance of one. The
    // view gives up the item on taking it and owns it again once it is inserted.
    QTreeWidgetItem* item = view->takeTopLevelItem(row);
    view->insertTopLevelItem(other, item);
    view->setCurrentItem(item);
}

}  // namespace

// Builds the widgets and connections once, without texts and without a block. TranslateCaptions
// supplies the texts at each showing, and the handlers must cope with FBlock being null, as it is
// outside Execute.
TBlockPropsForm::TBlockPropsForm(QWidget* parent) : QDialog(parent) {
    setObjectName("BlockPropsForm");
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");

    // Block page.
    BlockPage = new QWidget;
    BlockPage->setObjectName("BlockPage");
    auto* blockLayout = new QFormLayout(BlockPage);
    Label1 = new QLabel(BlockPage);
    CaptionEdit = new QLineEdit(BlockPage);
    Label2 = new QLabel(BlockPage);
    CommentEdit = new QLineEdit(BlockPage);
    blockLayout->addRow(Label1, CaptionEdit);
    blockLayout->addRow(Label2, CommentEdit);
    ProjectPanel = new QWidget(BlockPage);
    auto* projectLayout = new QFormLayout(ProjectPanel);
    projectLayout->setContentsMargins(0, 0, 0, 0);
    Label14 = new QLabel(ProjectPanel);
    ProjectNameEdit = new QLineEdit(ProjectPanel);
    projectLayout->addRow(Label14, ProjectNameEdit);
    blockLayout->addRow(ProjectPanel);
    KEVPanel = new QWidget(BlockPage);
    auto* kevLayout = new QFormLayout(KEVPanel);
    kevLayout->setContentsMargins(0, 0, 0, 0);
    Label22 = new QLabel(KEVPanel);
    KEVCombo = new QComboBox(KEVPanel);
    kevLayout->addRow(Label22, KEVCombo);
    blockLayout->addRow(KEVPanel);
    DevicePropsPanel = new QWidget(BlockPage);
    auto* deviceLayout = new QFormLayout(DevicePropsPanel);
    deviceLayout->setContentsMargins(0, 0, 0, 0);
    Label18 = new QLabel(DevicePropsPanel);
    DeviceNameEdit = new QLineEdit(DevicePropsPanel);
    Label20 = new QLabel(DevicePropsPanel);
    TypeCombo = new QComboBox(DevicePropsPanel);
    // The order is relied on elsewhere: FillBlockPage and StoreBlockPage take index 1 for nrMaster
    // and index 0 for a slave.
    TypeCombo->addItems({"SLAVE", "MASTER"});
    Label21 = new QLabel(DevicePropsPanel);
    NetNumEdit = new QLineEdit(DevicePropsPanel);
    deviceLayout->addRow(Label18, DeviceNameEdit);
    deviceLayout->addRow(Label20, TypeCombo);
    deviceLayout->addRow(Label21, NetNumEdit);
    blockLayout->addRow(DevicePropsPanel);
    // The order in which the pages are added is fixed by other code: TranslateCaptions names the
    // tabs by the numbers 0 to 3, and the startPage given to Execute is such a number.
    PageControl->addTab(BlockPage, QString());

    // Parameters page: the list on the left, the details on the right.
    ParsPage = new QWidget;
    ParsPage->setObjectName("ParsPage");
    auto* parsLayout = new QHBoxLayout(ParsPage);
    ParsList = NewReportView(ParsPage, "ParsList", 2);
    auto* parsButtons = new QVBoxLayout;
    UpBtn = NewToolButton(ParsPage, "UpBtn", Qt::UpArrow);
    DnBtn = NewToolButton(ParsPage, "DnBtn", Qt::DownArrow);
    DelSimpleParBtn = NewToolButton(ParsPage, "DelSimpleParBtn", Qt::NoArrow);
    DelSimpleParBtn->setText("X");
    parsButtons->addWidget(UpBtn);
    parsButtons->addWidget(DnBtn);
    parsButtons->addWidget(DelSimpleParBtn);
    parsButtons->addStretch();
    parsLayout->addWidget(ParsList, 1);
    parsLayout->addLayout(parsButtons);
    Panel3 = new QWidget(ParsPage);
    auto* details = new QGridLayout(Panel3);
    details->setContentsMargins(0, 0, 0, 0);
    Label10 = new QLabel(Panel3);
    NameEdit = new QLineEdit(Panel3);
    NameEdit->setMaxLength(kEchoNameLength);
    LengthLabel = new QLabel(Panel3);
    Label11 = new QLabel(Panel3);
    ListCombo = new QComboBox(Panel3);
    SpeedButton1 = new QToolButton(Panel3);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setText("+");
    Label15 = new QLabel(Panel3);
    UnitsEdit = new QLineEdit(Panel3);
    Label12 = new QLabel(Panel3);
    DotEdit = new QLineEdit(Panel3);
    Label16 = new QLabel(Panel3);
    ParConstCheck = new QCheckBox(Panel3);
    Label17 = new QLabel(Panel3);
    ParValueEdit = new QLineEdit(Panel3);
    Label13 = new QLabel(Panel3);
    TypeBox = new QLineEdit(Panel3);
    TypeBox->setReadOnly(true);
    Label3 = new QLabel(Panel3);
    ParVisibleCheck = new QCheckBox(Panel3);
    Label4 = new QLabel(Panel3);
    ParCommentEdit = new QLineEdit(Panel3);
    // The counter moves on inside the call for the last widget of each grid line, so a widget
    // added to a line must be placed before that call.
    int row = 0;
    details->addWidget(Label10, row, 0);
    details->addWidget(NameEdit, row, 1, 1, 2);
    details->addWidget(LengthLabel, row++, 3);
    details->addWidget(Label11, row, 0);
    details->addWidget(ListCombo, row, 1, 1, 2);
    details->addWidget(SpeedButton1, row++, 3);
    details->addWidget(Label15, row, 0);
    details->addWidget(UnitsEdit, row, 1);
    details->addWidget(Label12, row, 2);
    details->addWidget(DotEdit, row++, 3);
    details->addWidget(Label16, row, 0);
    details->addWidget(ParConstCheck, row, 1);
    details->addWidget(Label17, row, 2);
    details->addWidget(ParValueEdit, row++, 3);
    details->addWidget(Label13, row, 0);
    details->addWidget(TypeBox, row, 1);
    details->addWidget(Label3, row, 2);
    details->addWidget(ParVisibleCheck, row++, 3);
    details->addWidget(Label4, row, 0);
    details->addWidget(ParCommentEdit, row++, 1, 1, 3);
    ExtraListGroup = new QGroupBox(Panel3);
    ScrollBox = new QScrollArea(ExtraListGroup);
    ScrollBox->setObjectName("ScrollBox");
    // BuildExtraListControls divides this width into its two columns.
    ScrollBox->setFixedWidth(400);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    // An empty area that BuildExtraListControls fills with a box and a name field for each extra
    // list. It has no layout, so that method places the controls and sets the area's size itself.
    ScrollBox->setWidget(new QWidget);
    auto* groupLayout = new QVBoxLayout(ExtraListGroup);
    groupLayout->addWidget(ScrollBox);
    details->addWidget(ExtraListGroup, row, 0, 1, 4);
    details->setRowStretch(row, 1);
    parsLayout->addWidget(Panel3);
    PageControl->addTab(ParsPage, QString());

    // Inputs/Outputs page.
    ArrsPage = new QWidget;
    ArrsPage->setObjectName("ArrsPage");
    auto* arrsLayout = new QVBoxLayout(ArrsPage);
    auto* arrsTop = new QHBoxLayout;
    ArrsList = NewReportView(ArrsPage, "ArrsList", 2);
    Panel5 = new QWidget(ArrsPage);
    auto* arrDetails = new QFormLayout(Panel5);
    Label5 = new QLabel(Panel5);
    ArrCommentEdit = new QLineEdit(Panel5);
    Label6 = new QLabel(Panel5);
    ArrVisibleCheck = new QCheckBox(Panel5);
    Label7 = new QLabel(Panel5);
    ArrDimEdit = new QLineEdit(Panel5);
    arrDetails->addRow(Label5, ArrCommentEdit);
    arrDetails->addRow(Label6, ArrVisibleCheck);
    arrDetails->addRow(Label7, ArrDimEdit);
    arrsTop->addWidget(ArrsList, 1);
    arrsTop->addWidget(Panel5, 1);
    arrsLayout->addLayout(arrsTop, 1);
    ArrPanel = new QWidget(ArrsPage);
    auto* arrPanelLayout = new QHBoxLayout(ArrPanel);
    arrPanelLayout->setContentsMargins(0, 0, 0, 0);
    ComplexBlockParsView = NewReportView(ArrPanel, "ComplexBlockParsView", 3);
    auto* ownButtons = new QVBoxLayout;
    UpButtonArr = NewToolButton(ArrPanel, "UpButtonArr", Qt::UpArrow);
    DnButtonArr = NewToolButton(ArrPanel, "DnButtonArr", Qt::DownArrow);
    DelParBtn = NewToolButton(ArrPanel, "DelParBtn", Qt::NoArrow);
    DelParBtn->setText("X");
    ownButtons->addWidget(UpButtonArr);
    ownButtons->addWidget(DnButtonArr);
    ownButtons->addWidget(DelParBtn);
    ownButtons->addStretch();
    auto* ownDetails = new QFormLayout;
    CommentLabel = new QLabel(ArrPanel);
    ComplexBlockParCommentEdit = new QLineEdit(ArrPanel);
    Label19 = new QLabel(ArrPanel);
    AliasEdit = new QLineEdit(ArrPanel);
    ownDetails->addRow(CommentLabel, ComplexBlockParCommentEdit);
    ownDetails->addRow(Label19, AliasEdit);
    arrPanelLayout->addWidget(ComplexBlockParsView, 1);
    arrPanelLayout->addLayout(ownButtons);
    arrPanelLayout->addLayout(ownDetails, 1);
    arrsLayout->addWidget(ArrPanel, 1);
    PageControl->addTab(ArrsPage, QString());

    // Lists page.
    ListsPage = new QWidget;
    ListsPage->setObjectName("ListsPage");
    auto* listsLayout = new QHBoxLayout(ListsPage);
    ListList = NewReportView(ListsPage, "ListList", 2);
    auto* listButtons = new QVBoxLayout;
    AddListButton = NewDialogButton(ListsPage, "AddListButton");
    RemoveListButton = NewDialogButton(ListsPage, "RemoveListButton");
    listButtons->addWidget(AddListButton);
    listButtons->addWidget(RemoveListButton);
    listButtons->addStretch();
    Panel8 = new QWidget(ListsPage);
    auto* listDetails = new QFormLayout(Panel8);
    Label8 = new QLabel(Panel8);
    ListCommentEdit = new QLineEdit(Panel8);
    Label9 = new QLabel(Panel8);
    ListNameEdit = new QLineEdit(Panel8);
    ListNameEdit->setMaxLength(kListNameLength);
    ListNameLengthLabel = new QLabel(Panel8);
    listDetails->addRow(Label8, ListCommentEdit);
    listDetails->addRow(Label9, ListNameEdit);
    listDetails->addRow(QString(), ListNameLengthLabel);
    listsLayout->addWidget(ListList, 1);
    listsLayout->addLayout(listButtons);
    listsLayout->addWidget(Panel8, 1);
    PageControl->addTab(ListsPage, QString());

    OKButton = NewDialogButton(this, "OKButton");
    HelpButton = NewDialogButton(this, "HelpButton");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(ButtonRow({OKButton, HelpButton}));
    resize(803, 454);

    ApplyAction = new QAction(this);
    AddListAction = new QAction(this);
    // Triggered from two sides, by the button and by Ctrl+R in eventFilter, so that both take the
    // same path with the same question.
    RemoveListAction = new QAction(this);
    connect(ApplyAction, &QAction::triggered, this, &TBlockPropsForm::ApplyActionExecute);
    connect(AddListAction, &QAction::triggered, this, &TBlockPropsForm::AddListActionExecute);
    connect(RemoveListAction, &QAction::triggered, this,
            &TBlockPropsForm::RemoveListActionExecute);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(HelpButton, &QPushButton::clicked, this, [this] {
        if (MainForm && FBlock) MainForm->ShowHelpByName(FBlock->GetFunctionName());
    });

    // A field acts when it is left or Enter is pressed in it; not while
    // the dialog closes, which writes back what it must itself.
    auto onFinished = [this](QLineEdit* edit, void (TBlockPropsForm::*handler)()) {
        connect(edit, &QLineEdit::editingFinished, this, [this, handler] {
            if (!FClosing && FBlock) (this->*handler)();
        });
    };
    // Connected apart from the other fields because CheckNetNum returns a bool, which onFinished
    // does not take. The number is only checked here; StoreBlockPage stores it when the dialog
    // closes.
    connect(NetNumEdit, &QLineEdit::editingFinished, this, [this] {
        if (!FClosing && FBlock) CheckNetNum();
    });
    // The signal activated comes only from a choice of the user. Setting the index from code, as
    // FillBlockPage does, therefore changes nothing in the block.
    connect(KEVCombo, &QComboBox::activated, this, &TBlockPropsForm::KEVComboChange);

    // Clearing and filling the view also changes the current row. Without the FFilling check the
    // details would be loaded from a half-filled view.
    connect(ParsList, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FFilling) ParsListSelectItem();
    });
    // textEdited is sent for typing but not for setText, so loading another parameter into the
    // field does not write the text back. The row to update is surely there, as SelectedPar found
    // the parameter through it.
    connect(ParCommentEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (TPars* par = SelectedPar()) {
            par->SetComment(ToCodePage(text));
            ParsList->currentItem()->setText(1, text);
        }
    });
    connect(ParVisibleCheck, &QCheckBox::clicked, this, &TBlockPropsForm::ParVisibleCheckClick);
    // Here textChanged is wanted, because the length must also be right when the name is set from
    // code.
    connect(NameEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { LengthLabel->setText(QString::number(text.size())); });
    onFinished(NameEdit, &TBlockPropsForm::StoreParName);
    onFinished(UnitsEdit, &TBlockPropsForm::StoreUnits);
    onFinished(DotEdit, &TBlockPropsForm::StoreDot);
    onFinished(ParValueEdit, &TBlockPropsForm::StoreValue);
    // clicked is not sent by setChecked, so showing a parameter's state does not count as an edit.
    // Code that clears a box and wants the effect of a click must call the handler itself, as
    // UpdateParControls does.
    connect(ParConstCheck, &QCheckBox::clicked, this, &TBlockPropsForm::ParConstCheckClick);
    connect(ListCombo, &QComboBox::activated, this, &TBlockPropsForm::ListComboChange);
    connect(SpeedButton1, &QToolButton::clicked, this, &TBlockPropsForm::SpeedButton1Click);
    connect(UpBtn, &QToolButton::clicked, this, &TBlockPropsForm::UpActionExecute);
    connect(DnBtn, &QToolButton::clicked, this, &TBlockPropsForm::DnActionExecute);
    connect(DelSimpleParBtn, &QToolButton::clicked, this, &TBlockPropsForm::DelSimpleParBtnClick);

    connect(ArrsList, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FFilling) ArrsListSelectItem();
    });
    connect(ArrCommentEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (TMyList* array = SelectedArray()) {
            array->SetComment(ToCodePage(text));
            ArrsList->currentItem()->setText(1, text);
        }
    });
    // The icon tells visible from hidden, so it is chosen anew as soon as the mark changes.
    connect(ArrVisibleCheck, &QCheckBox::clicked, this, [this](bool checked) {
        if (TMyList* array = SelectedArray()) {
            array->SetVisible(checked);
            ArrsList->currentItem()->setIcon(0, ParIcon(ParIconIndex(*array)));
        }
    });
    onFinished(ArrDimEdit, &TBlockPropsForm::ChangeArrayCount);
    connect(ComplexBlockParsView, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FFilling) OwnParSelectItem();
    });
    connect(ComplexBlockParCommentEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (TPars* par = RowObject<TPars>(ComplexBlockParsView->currentItem())) {
            par->SetComment(ToCodePage(text));
            ComplexBlockParsView->currentItem()->setText(2, text);
        }
    });
    // This view has the alias in column 1 and the comment in column 2, unlike the other views,
    // where the comment is in column 1.
    connect(AliasEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (TPars* par = RowObject<TPars>(ComplexBlockParsView->currentItem())) {
            par->SetAlias(ToCodePage(text));
            ComplexBlockParsView->currentItem()->setText(1, text);
        }
    });
    connect(UpButtonArr, &QToolButton::clicked, this, [this] { MoveOwnPar(-1); });
    connect(DnButtonArr, &QToolButton::clicked, this, [this] { MoveOwnPar(1); });
    connect(DelParBtn, &QToolButton::clicked, this, &TBlockPropsForm::DelParBtnClick);

    connect(ListList, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FFilling) ListListSelectItem();
    });
    connect(ListCommentEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (TParList* list = SelectedList()) {
            list->SetComment(ToCodePage(text));
            ListList->currentItem()->setText(1, text);
        }
    });
    connect(ListNameEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        ListNameLengthLabel->setText(QString::number(text.size()));
    });
    onFinished(ListNameEdit, &TBlockPropsForm::RenameList);
    connect(AddListButton, &QPushButton::clicked, AddListAction, &QAction::trigger);
    connect(RemoveListButton, &QPushButton::clicked, RemoveListAction, &QAction::trigger);

    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        // Each of the two pages can change what the other shows. ChangeArrayCount, for one, adds
        // and removes parameters without refilling ParsList, so the page is filled afresh when the
        // user turns to it. showEvent sets FFilling while it chooses the start page, because it
        // fills the pages itself.
        if (FFilling || !FBlock) return;
        if (PageControl->widget(index) == ParsPage) FillParsList();
        if (PageControl->widget(index) == ArrsPage) FillArraysPage();
    });
}

TBlockPropsForm::~TBlockPropsForm() = default;

// Borrows block, surface, ports and startPar until the dialog is closed; the caller must keep them
// alive that long. The result is true however the dialog was closed, because edits are kept in
// either case. surface may be null: then the block is stored but not drawn.
bool TBlockPropsForm::Execute(TAlgoBlock* block, TExtImage* surface, int startPage,
                              TPortability* ports, TPars* startPar) {
    FBlock = block;
    FSurface = surface;
    FStartPage = startPage;
    FPorts = ports;
    FStartPar = startPar;
    FClosing = false;
    setWindowTitle(block ? FromCodePage(block->GetPropertiesTitle()) : QString());
    // Installed on the whole application, since a key press goes to the widget with the focus
    // before the dialog could see it. It stays only as long as the dialog is open.
    qApp->installEventFilter(this);
    exec();
    qApp->removeEventFilter(this);
    // Must run before FBlock is cleared below, because it does nothing without a block. The fields
    // still hold their texts after the dialog is hidden.
    ApplyActionExecute();
    FBlock = nullptr;
    FSurface = nullptr;
    FStartPar = nullptr;
    FPortSet = nullptr;
    return true;
}

// Runs at each showing, so a language chosen since the last one takes effect. Several captions are
// copied from labels set earlier in the method; the source has to come before its copies, as
// Label4 before Label5, CommentLabel and Label8.
void TBlockPropsForm::TranslateCaptions() {
    PageControl->setTabText(0, Tr("Block"));
    PageControl->setTabText(1, Tr("Parameters"));
    PageControl->setTabText(2, Tr("Inputs/Outputs"));
    PageControl->setTabText(3, Tr("Lists"));
    OKButton->setText(Tr("Close"));
    HelpButton->setText(MainForm && MainForm->Help1 ? MainForm->Help1->menuAction()->text()
                                                    : Tr("Help"));
    ApplyAction->setText(Tr("Apply"));
    Label2->setText(Tr("Comment"));
    Label1->setText(Tr("Caption"));
    Label22->setText(Tr("Device/Function Type"));
    Label18->setText(Tr("Device Name"));
    Label20->setText(Tr("Type"));
    Label21->setText(Tr("Network Number"));
    Label14->setText(Tr("Project Name"));
    // The panels' labels line up with the caption's.
    int labelWidth = 0;
    // Each panel has a form layout of its own and would size its label column alone. The widest
    // hint becomes the minimum of all: hints of 40, 90 and 120 give 120 everywhere.
    for (QLabel* label : {Label1, Label2, Label14, Label18, Label20, Label21, Label22})
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    for (QLabel* label : {Label1, Label2, Label14, Label18, Label20, Label21, Label22})
        label->setMinimumWidth(labelWidth);
    Label10->setText(Tr("Name"));
    Label11->setText(Tr("List"));
    Label15->setText(Tr("Units"));
    Label12->setText(Tr("Precision"));
    Label4->setText(Tr("Comment"));
    Label16->setText(Tr("Constant"));
    Label17->setText(Tr("Value"));
    Label3->setText(Tr("Visible"));
    Label13->setText(Label20->text());
    ExtraListGroup->setTitle(Tr("Include to additional lists"));
    Label5->setText(Label4->text());
    Label6->setText(Label3->text());
    Label7->setText(Tr("Count"));
    CommentLabel->setText(Label4->text());
    Label19->setText(Tr("Alias"));
    Label8->setText(Label4->text());
    Label9->setText(Label10->text());
    for (QTreeWidget* view : {ParsList, ArrsList, ListList})
        view->setHeaderLabels({Label10->text(), Label4->text()});
    ComplexBlockParsView->setHeaderLabels({Label10->text(), Label19->text(), Label4->text()});
    AddListButton->setText(Tr("Add"));
    RemoveListButton->setText(Tr("Remove"));
    UpBtn->setToolTip(Tr("Up|Moves selected parameter up"));
    UpButtonArr->setToolTip(UpBtn->toolTip());
    DnBtn->setToolTip(Tr("Down|Moves selected parameter down"));
    DnButtonArr->setToolTip(DnBtn->toolTip());
    NameEdit->setToolTip(Tr("Echoing name"));
    ListCombo->setToolTip(Tr("Belonging to a list"));
    UnitsEdit->setToolTip(Tr("Physical units"));
    DotEdit->setToolTip(Tr("Echoing precision"));
    ParCommentEdit->setToolTip(Tr("Comment (influences nothing)"));
    ParConstCheck->setToolTip(Tr("Input is constant"));
    ParValueEdit->setToolTip(Tr("Default or Constant Value"));
    TypeBox->setToolTip(Tr("Type"));
    ParVisibleCheck->setToolTip(Tr("Parameter is shown as a pin"));
    AddListButton->setToolTip(Tr("Add|Adds a new list"));
    RemoveListButton->setToolTip(Tr("Remove|Removes selected list"));
    DelParBtn->setToolTip(Tr("Remove|Removes selected input or output"));
    DelSimpleParBtn->setToolTip(Tr("Remove|Removes selected parameter"));
    SpeedButton1->setToolTip(Tr("Creates a new list"));
}

void TBlockPropsForm::showEvent(QShowEvent* event) {
    TranslateCaptions();
    QDialog::showEvent(event);
    if (!FBlock) return;
    // Choosing the start page sends currentChanged, whose handler would fill that page here and
    // again below.
    FFilling = true;
    PageControl->setCurrentIndex(FStartPage);
    FFilling = false;
    FillBlockPage();
    // Before FillParsList, which selects the first row and thereby looks up that parameter's list
    // in the combo. With the combo still empty, index 0 would not exist and no list would be
    // shown.
    FillListCombo();
    FillParsList();
    // The start parameter is matched by name and the first match wins. Without a match the first
    // row, selected by FillParsList, stays selected.
    if (FStartPar) {
        for (int k = 0; k < ParsList->topLevelItemCount(); ++k) {
            TPars* par = RowObject<TPars>(ParsList->topLevelItem(k));
            if (par && par->GetParameterName() == FStartPar->GetParameterName()) {
                ParsList->setCurrentItem(ParsList->topLevelItem(k));
                break;
            }
        }
    }
    FillArraysPage();
    FillListsPage();
}

void TBlockPropsForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape goes the way of the Close button, so the dialog ends as accepted.
        OKButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TBlockPropsForm::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+A belongs to no field of the dialog and to no command; Ctrl+R
    // removes a list wherever the focus is.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        // Qt sends ShortcutOverride before it tries a key as a shortcut; accepting it makes the
        // key arrive as an ordinary key press instead. That is why both events are caught, and
        // both are key events, which makes the cast valid.
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // Keys for other windows pass through, for example those of a question box: isAncestorOf
        // is true only for widgets inside this same window.
        bool mine = widget && (widget == this || isAncestorOf(widget));
        bool control = key->modifiers() == Qt::ControlModifier;
        if (mine && control && (key->key() == Qt::Key_A || key->key() == Qt::Key_R)) {
            // The list is removed on the key press alone; acting on the override too would ask the
            // user twice. Returning true keeps the key from the field, so Ctrl+A selects nothing.
            event->accept();
            if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_R)
                RemoveListAction->trigger();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TBlockPropsForm::done(int result) {
    // Accepting and rejecting both end here. The mark has to be set before the dialog hides,
    // because hiding takes the focus from the current field, which then reports editingFinished.
    FClosing = true;
    QDialog::done(result);
    // Comes after the base class has hidden the dialog, so no name field is deleted while it still
    // has the focus.
    ClearExtraListControls();
}

// Block page.

void TBlockPropsForm::FillBlockPage() {
    CaptionEdit->setText(FromCodePage(FBlock->GetCaption()));
    CommentEdit->setText(FromCodePage(FBlock->GetComment()));
    // A device is a block with terminals and without a model. StoreBlockPage repeats this test in
    // its negated form, so the two have to change together.
    bool device = FBlock->GetTerminals() && !FBlock->GetModel();
    DevicePropsPanel->setVisible(device);
    ProjectPanel->setVisible(!device && FBlock->GetFunctionName() == "MAIN");
    if (device) {
        DeviceNameEdit->setText(FromCodePage(FBlock->GetDeviceName()));
        TypeCombo->setCurrentIndex(FBlock->GetDeviceType() == nrMaster ? 1 : 0);
        NetNumEdit->setText(QString::number(FBlock->GetNetNum()));
    } else if (ProjectPanel->isVisibleTo(BlockPage)) {
        // isVisibleTo asks whether the panel would show along with its page; isVisible would be
        // false while another tab is in front. For the block "MAIN" the project name is kept in
        // the block's device name.
        ProjectNameEdit->setText(FromCodePage(FBlock->GetDeviceName()));
    }
    KEVCombo->clear();
    FPortSet = nullptr;
    // With -1 the combo shows no choice, should FindPorts give no index.
    int32_t index = -1;
    if (FPorts) FPortSet = FPorts->FindPorts(FBlock->GetFunctionName(), &index);
    // Items are added in the order of the set, so an index of the combo is also the port's
    // position in FPortSet. KEVComboChange and StoreBlockPage find the port by it.
    if (FPortSet) {
        for (TListNode* node = FPortSet->GetFirst(); node; node = node->GetNext())
            KEVCombo->addItem(FromCodePage(static_cast<TPort*>(node->GetItem())->GetAs()));
        KEVCombo->setCurrentIndex(index);
    }
    KEVPanel->setVisible(FPortSet != nullptr);
}

void TBlockPropsForm::KEVComboChange() {
    if (!FBlock || !FPortSet) return;
    // A caption the user has altered is left alone, and the choice then changes nothing yet;
    // StoreBlockPage takes the new function name from the combo when the dialog closes. Only a
    // caption still equal to the displayed one is replaced by that of the new function.
    if (ToCodePage(CaptionEdit->text()) != FBlock->GetDisplayCaption()) return;
    auto* port = FPortSet->ItemAs<TPort>(KEVCombo->currentIndex());
    if (!port) return;
    const TLibFunction* item = ModelHost().FindLibItem(port->GetDevice());
    // A port whose device is not in the library changes neither caption nor function.
    if (!item) return;
    CaptionEdit->setText(FromCodePage(item->GetCaption()));
    FBlock->SetFunctionName(port->GetDevice());
    FBlock->ClearCaptionCache();
}

// Accepts a number above 0. For "abc", "0" or "-3" it shows an error and puts the stored number
// back into the field, so the field does not keep a refused text.
bool TBlockPropsForm::CheckNetNum() {
    std::string text = ToCodePage(NetNumEdit->text());
    int32_t number = 0;
    if (ParseIntText(text, number) && number > 0) return true;
    Error(NotValidFor(text, I18N.Translate("network number")));
    NetNumEdit->setText(QString::number(FBlock->GetNetNum()));
    return false;
}

// Writes the page into the block, the reverse of FillBlockPage. Caption and comment are stored for
// every block, the rest according to the kind of block that FillBlockPage found.
void TBlockPropsForm::StoreBlockPage() {
    FBlock->SetCaption(ToCodePage(CaptionEdit->text()));
    FBlock->SetComment(ToCodePage(CommentEdit->text()));
    if (!FBlock->GetTerminals() || FBlock->GetModel()) {
        if (FBlock->GetFunctionName() == "MAIN")
            FBlock->SetDeviceName(ToCodePage(ProjectNameEdit->text()));
    } else {
        FBlock->SetDeviceName(ToCodePage(DeviceNameEdit->text()));
        FBlock->SetDeviceType(TypeCombo->currentIndex() == 1 ? nrMaster : nrSlave);
        // A number left unchecked by closing the dialog is checked here: a
        // word or a number below 1 keeps the stored one.
        if (CheckNetNum()) FBlock->SetNetNum(NetNumEdit->text().toInt());
    }
    // The choice in the combo has the last word on the function name, also where KEVComboChange
    // kept its hands off because of a changed caption. It comes after the test for "MAIN", which
    // still needs the old name.
    if (KEVPanel->isVisibleTo(BlockPage) && FPortSet)
        if (auto* port = FPortSet->ItemAs<TPort>(KEVCombo->currentIndex()))
            FBlock->SetFunctionName(port->GetDevice());
}

// Parameters page.

TExtraList* TBlockPropsForm::ExtraListAt(int index) const {
    // The index is the list's position in the block's chain. The same number finds its controls in
    // ExtraListChecks and ExtraNameEdits and its entry in the parameter, so all of them must keep
    // the chain's order.
    return FBlock ? ChainItemAt(FBlock->GetExtraLists(), index) : nullptr;
}

bool TBlockPropsForm::IsComplexFunction() const {
    // For such a block ParsList shows the block's properties and the parameters they lead to, not
    // the block's own parameters; filling and moving both depend on this test.
    return FBlock->GetContainer() && FBlock->GetUnderLevel() == blDevice;
}

TBlockProp* TBlockPropsForm::UpperProp(const TPars* par) const {
    // The property by which the owner block shows this parameter as its own. Null means that the
    // parameter is not passed up, or that there is no owner; the box of the upper level is ticked
    // exactly when a property is found.
    TAlgoBlock* owner = FBlock ? FBlock->GetOwnerBlock() : nullptr;
    return owner ? owner->FindPropByParameter(par) : nullptr;
}

// The parameter of the current row, or null without one. After the parameter is deleted the
// address is stale until FillParsList has run.
TPars* TBlockPropsForm::SelectedPar() const { return RowObject<TPars>(ParsList->currentItem()); }

TMyList* TBlockPropsForm::SelectedArray() const {
    return RowObject<TMyList>(ArrsList->currentItem());
}

TParList* TBlockPropsForm::SelectedList() const {
    return RowObject<TParList>(ListList->currentItem());
}

void TBlockPropsForm::ClearExtraListControls() {
    // A deleted widget leaves its parent by itself. Both vectors are emptied together, since they
    // are read with one shared index.
    for (QCheckBox* box : ExtraListChecks) delete box;
    for (QLineEdit* edit : ExtraNameEdits) delete edit;
    ExtraListChecks.clear();
    ExtraNameEdits.clear();
}

// Makes the controls anew for the current block, with no parameter loaded into them yet;
// UpdateParControls and ShowExtraLists do that for the selected one.
void TBlockPropsForm::BuildExtraListControls() {
    ClearExtraListControls();
    QWidget* area = ScrollBox->widget();
    int width = ScrollBox->width();
    TAlgoBlock* owner = FBlock->GetOwnerBlock();
    int index = 0;
    for (TExtraList* list = FBlock->GetExtraLists(); list; list = ChainNext(list), ++index) {
        // Two columns, 50 pixels to a row. With a width of 400, list 0 starts at 10 and list 1 at
        // 210, both in row 0; list 3 goes to row 1 at 210, its box at height 64 and its name field
        // at 79.
        int left = index % 2 * (width / 2) + 10;
        int row = index / 2;
        auto* box = new QCheckBox(FromCodePage(list->GetComment()), area);
        box->setGeometry(left, 50 * row + 14, width / 2 - 40, 15);
        auto* edit = new QLineEdit(area);
        edit->setGeometry(left, 50 * row + 29, width / 2 - 40, 20);
        // A list without a name length of its own gets 32767, which is also Qt's own limit for a
        // line edit.
        edit->setMaxLength(list->GetNameLength() > 0 ? list->GetNameLength() : 32767);
        bool shown = true;
        if (list->GetListName() == kUpperLevel) {
            // Passing a parameter up makes sense only with an owner whose own level below is
            // blDevice. Otherwise the controls are hidden but still made, so that the indexes of
            // the lists behind them stay right.
            shown = owner && owner->GetUnderLevel() == blDevice;
            if (shown) box->setText(FromCodePage(FormatCaptionComment(*owner)));
        }
        // Needed for the shown ones too: a child added to a widget that is already visible stays
        // hidden until it is told to show.
        box->setVisible(shown);
        edit->setVisible(shown && list->GetRename());
        // index is captured by value, so each box keeps the number it had in this round of the
        // loop.
        connect(box, &QCheckBox::clicked, this, [this, index] { ExtraListCheckClick(index); });
        connect(edit, &QLineEdit::editingFinished, this, [this, index] {
            if (!FClosing && FBlock) ExtraNameEditDone(index);
        });
        ExtraListChecks.push_back(box);
        ExtraNameEdits.push_back(edit);
    }
    // The row count is rounded up: five lists need (5 + 1) / 2 = 3 rows and a height of 160.
    area->resize(width, 50 * ((index + 1) / 2) + 10);
}

void TBlockPropsForm::SetParRow(QTreeWidgetItem* item, TPars* par, const std::string& caption) {
    // The caption comes from the caller, because a row can bear a property's name while its icon,
    // comment and address are those of the parameter.
    item->setText(0, FromCodePage(caption));
    item->setText(1, FromCodePage(par->GetComment()));
    item->setIcon(0, ParIcon(ParIconIndex(*par)));
    SetRowObject(item, par);
}

void TBlockPropsForm::FillParsList() {
    // Stays set until the rows are complete, since clearing and adding rows can move the current
    // one. It is reset before the first row is selected, because that selection is what loads the
    // details.
    FFilling = true;
    ParsList->clear();
    // Made before a row is selected: the selection handler writes into these controls.
    BuildExtraListControls();
    if (IsComplexFunction()) {
        for (TListNode* node = FBlock->GetProps().GetFirst(); node; node = node->GetNext()) {
            auto* property = static_cast<TBlockProp*>(node->GetItem());
            // A property that leads to no parameter gets no row. A row number is therefore not
            // always the property's position in the block, and MoveSelectedPar looks the position
            // up.
            if (TPars* par = property->ResolveParameter(true))
                SetParRow(new QTreeWidgetItem(ParsList), par, property->GetName());
        }
    } else {
        // Here rows follow the parameter chain one to one, which lets MoveSelectedPar use the row
        // number as the position.
        for (TPars* par = FBlock->GetPars(); par; par = ChainNext(par))
            SetParRow(new QTreeWidgetItem(ParsList), par, par->GetParameterName());
    }
    FFilling = false;
    SpeedButton1->setVisible(FBlock->GetUnderLevel() == blDevice && FBlock->FindListHolder());
    ParVisibleCheck->setEnabled(!FBlock->GetContainer());
    // Without rows there is no parameter to edit, so the whole detail panel goes;
    // ParsListSelectItem brings it back.
    Panel3->setVisible(ParsList->topLevelItemCount() > 0);
    if (ParsList->topLevelItemCount() > 0) ParsList->setCurrentItem(ParsList->topLevelItem(0));
}

void TBlockPropsForm::FillListCombo() {
    ListCombo->clear();
    // Index 0 always means no list, and the lists follow from 1. The lists are those of the block
    // that FindListHolder gives, which need not be the edited block.
    ListCombo->addItem(Tr("-NONE-"));
    if (TAlgoBlock* holder = FBlock->FindListHolder())
        for (TParList* list = holder->GetParLists(); list; list = ChainNext(list))
            ListCombo->addItem(FromCodePage(list->GetListName()));
}

void TBlockPropsForm::ParsListSelectItem() {
    TPars* par = SelectedPar();
    if (!par) return;
    Panel3->show();
    TMyList* array = FBlock->FindArrayOfPar(par);
    // Deleting is offered only for an array element of a block that is no container, and only
    // while the array stays at its minimum or above. With a minimum of 2, three elements show the
    // button (2 >= 2) and two hide it (1 < 2).
    DelSimpleParBtn->setVisible(!FBlock->GetContainer() && array &&
                                static_cast<int32_t>(array->GetParams().size()) - 1 >=
                                    array->GetDimMin());
    ParCommentEdit->setText(FromCodePage(par->GetComment()));
    ParVisibleCheck->setChecked(par->GetVisible());
    NameEdit->setText(FromCodePage(par->GetParName()));
    DotEdit->setText(QString::number(par->GetDot()));
    UnitsEdit->setText(FromCodePage(par->GetUnits()));
    ParConstCheck->setChecked(par->GetConst());
    // A parameter without a list, or with one the combo does not have, falls back to index 0. The
    // search starts at 1 so that the entry for no list is not taken for a list's name.
    int listIndex = 0;
    for (int k = 1; k < ListCombo->count(); ++k)
        if (ToCodePage(ListCombo->itemText(k)) == par->GetListName()) {
            listIndex = k;
            break;
        }
    ListCombo->setCurrentIndex(listIndex);
    // The boxes still show the parameter selected before, so nothing may be cleared by what they
    // hold now; false sees to that. ShowExtraLists comes after it, because a name field is enabled
    // only if its box is enabled and ticked.
    UpdateParControls(false);
    ShowExtraLists();
    ShowValue();
    TypeBox->setText(GetParTypeXmlName(par->GetType()));
    bool output = par->GetIOType() == ioOutput;
    // The same mark of the parameter means different things: for an input that its value is
    // constant, for an output that it is kept in nonvolatile memory.
    Label16->setText(Tr(output ? "Nonvolatile" : "Constant"));
    ParConstCheck->setToolTip(Tr(output ? "Locate output in nonvolatile RAM" : "Input is constant"));
}

void TBlockPropsForm::ShowValue() {
    if (TPars* par = SelectedPar()) ParValueEdit->setText(FromCodePage(par->GetValueText()));
}

// Decides which controls are available from what the parameter now holds, so an edit must be
// stored in the parameter before the call. With afterEdit set it also unticks what the edit ruled
// out: if an input loses its list, a ticked box that needs a list becomes unavailable and the
// parameter leaves that extra list.
void TBlockPropsForm::UpdateParControls(bool afterEdit) {
    TPars* par = SelectedPar();
    if (!par) return;
    // Only what an edit has just made unavailable is cleared; a box that
    // was unavailable already shows what the parameter holds.
    std::vector<bool> wasEnabled;
    for (QCheckBox* box : ExtraListChecks) wasEnabled.push_back(box->isEnabled());
    const bool constWasEnabled = ParConstCheck->isEnabled();
    const bool f = FBlock->GetUnderLevel() == blDevice;
    const bool listFed = !IsParListMissing(*FBlock, *par);
    const bool watched = par->IsInExtraList("_WATCH", FBlock->GetExtraLists(), nullptr);
    const bool constIn = par->IsConstInput();
    const bool input = par->GetIOType() == ioInput;
    // A list and a constant value exclude each other for an input: a constant one cannot choose a
    // list, and below, one with a list cannot be made constant.
    ListCombo->setEnabled(!constIn && f);
    SpeedButton1->setEnabled(ListCombo->isEnabled());
    // Membership in "_WATCH" opens the units and the value even for a parameter without a list.
    UnitsEdit->setEnabled((listFed && f) || watched);
    DotEdit->setEnabled(UnitsEdit->isEnabled() && par->GetType() == ptFloat);
    // An input may turn constant only when it is in no extra list and has no list. For an output
    // the rule is reversed: it needs a list, and must itself allow nonvolatile storage.
    ParConstCheck->setEnabled(input ? !par->IsInAnyExtraList() && !listFed && f
                                    : listFed && par->GetNonVolatile());
    ParValueEdit->setEnabled(input && (((constIn || listFed) && f) || watched));

    // "_WEBPANEL" also takes a parameter without a list if that parameter is in "_ALARMS". The
    // mark is set on the way through the chain, so this holds only when "_ALARMS" stands before
    // it.
    bool alarmsSeen = false;
    std::vector<int> cleared;
    int index = 0;
    for (TExtraList* list = FBlock->GetExtraLists();
         list && index < static_cast<int>(ExtraListChecks.size()); list = ChainNext(list), ++index) {
        QCheckBox* box = ExtraListChecks[index];
        QLineEdit* edit = ExtraNameEdits[index];
        const std::string& name = list->GetListName();
        if (name == "_ALARMS") alarmsSeen = true;
        // The box of the upper level stays available here and is never cleared by an edit; only
        // its name field follows the tick.
        if (name == kUpperLevel) {
            edit->setEnabled(box->isChecked());
            continue;
        }
        const bool accepts = !constIn && list->AcceptsType(par->GetType()) && f;
        // Lists that allow a name of their own ask only for a fitting type and level. The others
        // also need the parameter to have a list, and their name field stays closed.
        if (list->GetRename()) {
            box->setEnabled(accepts);
            edit->setEnabled(accepts && box->isChecked());
        } else {
            bool ok = listFed ||
                      (name == "_WEBPANEL" && alarmsSeen &&
                       par->IsInExtraList("_ALARMS", FBlock->GetExtraLists(), nullptr));
            box->setEnabled(accepts && ok);
            edit->setEnabled(false);
        }
        // The boxes are only noted here. Clearing one calls this method again, which would change
        // the states while this loop is still reading them.
        if (afterEdit && wasEnabled[index] && !box->isEnabled() && box->isChecked())
            cleared.push_back(index);
    }
    if (afterEdit && constWasEnabled && !ParConstCheck->isEnabled() &&
        ParConstCheck->isChecked()) {
        // setChecked does not send clicked, so the handler is called by hand to store the change.
        // It comes back into this method, where the box is by then unavailable and unticked, so
        // the calls come to an end.
        ParConstCheck->setChecked(false);
        ParConstCheckClick();
    }
    // A box that can no longer be ticked is cleared as a click would.
    for (int k : cleared) {
        // Clearing an earlier box may already have unticked this one through the nested calls.
        if (!ExtraListChecks[k]->isChecked()) continue;
        ExtraListChecks[k]->setChecked(false);
        ExtraListCheckClick(k);
    }
}

// Loads ticks and names for the selected parameter. The upper level is read from the owner's
// property, all others from the parameter itself by the list's index.
void TBlockPropsForm::ShowExtraLists() {
    TPars* par = SelectedPar();
    if (!par || FBlock->GetUnderLevel() != blDevice) return;
    int index = 0;
    for (TExtraList* list = FBlock->GetExtraLists();
         list && index < static_cast<int>(ExtraListChecks.size()); list = ChainNext(list), ++index) {
        if (list->GetListName() == kUpperLevel) {
            TBlockProp* property = UpperProp(par);
            ExtraListChecks[index]->setChecked(property != nullptr);
            ExtraNameEdits[index]->setText(property ? FromCodePage(property->GetName()) : QString());
            ExtraNameEdits[index]->setEnabled(property != nullptr);
        } else {
            ExtraListChecks[index]->setChecked(par->GetExtraListInc(index));
            ExtraNameEdits[index]->setText(FromCodePage(par->GetExtraListName(index)));
            // Decided again here although UpdateParControls does it too, because that ran before
            // the tick of this parameter was loaded.
            if (list->GetRename())
                ExtraNameEdits[index]->setEnabled(ExtraListChecks[index]->isEnabled() &&
                                                  ExtraListChecks[index]->isChecked());
        }
    }
}

void TBlockPropsForm::StoreParName() {
    if (TPars* par = SelectedPar()) par->SetParName(ToCodePage(NameEdit->text()));
}

void TBlockPropsForm::StoreUnits() {
    if (TPars* par = SelectedPar()) par->SetUnits(ToCodePage(UnitsEdit->text()));
}

void TBlockPropsForm::StoreDot() {
    TPars* par = SelectedPar();
    if (!par) return;
    int32_t dot = 0;
    // A text that is no number changes nothing. The next line shows the precision the parameter
    // really has, whether the text was accepted or not.
    if (ParseIntText(ToCodePage(DotEdit->text()), dot)) par->SetDot(dot);
    DotEdit->setText(QString::number(par->GetDot()));
}

void TBlockPropsForm::StoreValue() {
    TPars* par = SelectedPar();
    if (!par) return;
    std::string text = ToCodePage(ParValueEdit->text());
    if (!par->SetValueText(text)) Error(NotValidFor(text, GetTypeName(par->GetType())));
    // Shows the parameter's own text for the value, which also replaces one that was refused.
    ShowValue();
}

void TBlockPropsForm::ParConstCheckClick() {
    TPars* par = SelectedPar();
    if (!par) return;
    // Stored first, since UpdateParControls asks the parameter and not the box.
    par->SetConst(ParConstCheck->isChecked());
    UpdateParControls();
    ShowExtraLists();
}

void TBlockPropsForm::ParVisibleCheckClick() {
    TPars* par = SelectedPar();
    if (!par) return;
    par->SetVisible(ParVisibleCheck->isChecked());
    ParsList->currentItem()->setIcon(0, ParIcon(ParIconIndex(*par)));
}

void TBlockPropsForm::ListComboChange() {
    TPars* par = SelectedPar();
    if (!par) return;
    // The entry for no list is stored as if it were a name; no such list is found, and the name is
    // then emptied. The same happens to a list that no longer exists.
    par->SetListName(ToCodePage(ListCombo->currentText()));
    if (IsParListMissing(*FBlock, *par)) {
        par->SetListName("");
    } else if (NameEdit->text().isEmpty()) {
        TBlockProp* property = FBlock->FindPropByParameter(par);
        // A parameter that joins a list needs an echo name, so an empty one is filled with the
        // property's or the parameter's name. It is read back from the field, which cuts at 24
        // characters: a name of 30 is stored as its first 24.
        NameEdit->setText(
            FromCodePage(property ? property->GetName() : par->GetParameterName()));
        par->SetParName(ToCodePage(NameEdit->text()));
    }
    UpdateParControls();
    ShowExtraLists();
}

void TBlockPropsForm::SpeedButton1Click() {
    TPars* par = SelectedPar();
    std::string name;
    if (!par || !UserAsk().InputQuery(I18N.Translate("List Name"),
                                      I18N.Translate("Enter the new list name"), &name))
        return;
    // Cut before the list is made, so that the search in the combo below uses the name the list
    // really has; 20 characters become 16.
    name = name.substr(0, kListNameLength);
    if (!CreateList(name)) return;
    // The combo has to contain the new list before it can be selected. Selecting it from code
    // sends no activated, hence the direct call of ListComboChange at the end, which does what a
    // choice by the user would.
    FillListCombo();
    par->SetListName(name);
    ListCombo->setCurrentIndex(ListCombo->findText(FromCodePage(name)));
    ListComboChange();
}

// Adds a list to the block that holds the lists. An empty name or a missing holder fails without a
// message, a name already taken with one; the caller must stop on false.
bool TBlockPropsForm::CreateList(const std::string& name) {
    TAlgoBlock* holder = FBlock->FindListHolder();
    if (!holder || name.empty()) return false;
    if (holder->HasParList(name, nullptr)) {
        Error(ListExists(name));
        return false;
    }
    holder->AddParList()->SetListName(name);
    return true;
}

void TBlockPropsForm::UpActionExecute() { MoveSelectedPar(-1); }

void TBlockPropsForm::DnActionExecute() { MoveSelectedPar(1); }

void TBlockPropsForm::MoveSelectedPar(int distance) {
    int row = ParsList->indexOfTopLevelItem(ParsList->currentItem());
    int other = row + distance;
    // The first row cannot go up nor the last one down; without a selection the row is -1 and
    // nothing moves.
    if (row < 0 || other < 0 || other >= ParsList->topLevelItemCount()) return;
    if (IsComplexFunction()) {
        TBlockProp* property = FBlock->FindPropByParameter(SelectedPar());
        TPtrList& props = FBlock->GetProps();
        // The position is looked up, as rows leave out properties without a parameter.
        props.Move(props.IndexOf(property), distance);
    } else if (distance < 0) {
        ChainMoveUp(row, FBlock->Pars());
    } else {
        ChainMoveDown(row, FBlock->Pars());
    }
    // The view follows the model by moving its row instead of being filled again, which keeps the
    // parameter selected.
    SwapRows(ParsList, row, other);
}

void TBlockPropsForm::DelSimpleParBtnClick() {
    TPars* par = SelectedPar();
    TMyList* array = FBlock->FindArrayOfPar(par);
    if (!array || !ConfirmDeleteElement(array, par)) return;
    // Remembered now, because the refill below destroys the row.
    int row = ParsList->indexOfTopLevelItem(ParsList->currentItem());
    // The array gives up its element before the parameter is deleted; otherwise it would keep the
    // address of a parameter that is gone.
    array->RemoveItem(par);
    FBlock->DeletePar(par);
    FillArraysPage();
    FillParsList();
    // The same row number now belongs to the parameter that followed the deleted one. If the last
    // row was deleted, the first one stays selected.
    if (row < ParsList->topLevelItemCount()) ParsList->setCurrentItem(ParsList->topLevelItem(row));
}

// Does the work of a tick for the selected parameter, both after a click and when
// UpdateParControls clears a box. Membership is stored first, then the name is proposed or
// cleared, and last the other controls adapt to the new state.
void TBlockPropsForm::ExtraListCheckClick(int index) {
    TPars* par = SelectedPar();
    TExtraList* list = ExtraListAt(index);
    if (!par || !list || index >= static_cast<int>(ExtraListChecks.size())) return;
    QCheckBox* box = ExtraListChecks[index];
    QLineEdit* edit = ExtraNameEdits[index];
    const bool upper = list->GetListName() == kUpperLevel;
    const bool checked = box->isChecked();
    if (!upper) par->SetExtraListInc(index, checked);
    // The upper level takes a name of its own only when the block's own
    // property for the parameter has none; otherwise the user types it.
    TBlockProp* property = upper ? FBlock->FindPropByParameter(par) : nullptr;
    bool due = upper ? property && property->GetName().empty()
                     : par->GetExtraListName(index).empty();
    if (due) {
        // Ticking proposes the echo name, unticking leaves an empty one. A name already present is
        // not touched. With a limit of 8, "TEMPERATURE" is proposed as "TEMPERAT".
        QString name = checked ? NameEdit->text() : QString();
        if (edit->maxLength() > 0) name.truncate(edit->maxLength());
        edit->setText(name);
        if (upper && checked) {
            std::string text = ToCodePage(name);
            // Without messages: the user has typed nothing yet, so a proposal that is already
            // taken is dropped silently.
            SetUpperLevelName(text, false);
        } else if (!upper) {
            par->SetExtraListName(index, ToCodePage(name));
        }
    }
    if (upper && !checked) {
        // The property is the membership, so unticking the upper level removes it from the owner.
        if (TAlgoBlock* owner = FBlock->GetOwnerBlock()) owner->RemoveProp(UpperProp(par));
    }
    if (list->GetListName() == "_ALARMS") ShowExtraLists();
    // The tick can open or close other controls: an input in an extra list can no longer be made
    // constant, for example.
    UpdateParControls();
    ShowValue();
}

void TBlockPropsForm::ExtraNameEditDone(int index) {
    TPars* par = SelectedPar();
    TExtraList* list = ExtraListAt(index);
    if (!par || !list || index >= static_cast<int>(ExtraNameEdits.size())) return;
    QLineEdit* edit = ExtraNameEdits[index];
    std::string name = ToCodePage(edit->text());
    if (list->GetListName() == kUpperLevel) {
        // On refusal the method has put the name still in force into name, and the field shows
        // that one.
        if (!SetUpperLevelName(name, true)) edit->setText(FromCodePage(name));
    } else {
        par->SetExtraListName(index, name);
    }
}

// Names the owner's property for the selected parameter and makes the property if there is none
// yet. name works both ways: if it is empty or taken, it is replaced by the property's present
// name, or by nothing without a property, and the result is false. messages chooses whether the
// user is told why.
bool TBlockPropsForm::SetUpperLevelName(std::string& name, bool messages) {
    TAlgoBlock* owner = FBlock->GetOwnerBlock();
    TPars* par = SelectedPar();
    if (!owner || !par) return false;
    TBlockProp* own = owner->FindPropByParameter(par);
    if (name.empty()) {
        if (messages) Error(I18N.Translate("Parameter should have a name"));
        name = own ? own->GetName() : std::string();
        return false;
    }
    TBlockProp* taken = owner->FindPropByName(name);
    // Finding the parameter's own property under this name is no conflict; leaving the field
    // unchanged must not be an error.
    if (taken && taken != own) {
        if (messages)
            Error(I18N.Translate("Parameter") + " " + name + "\n" +
                  I18N.Translate("already exists in") + " " + FormatCaptionComment(*owner));
        name = own ? own->GetName() : std::string();
        return false;
    }
    if (!own) {
        TBlockProp* blockProperty =
            FBlock->GetContainer() ? FBlock->FindPropByParameter(par) : nullptr;
        // A container that already has a property for the parameter is linked through that
        // property, so the owner refers to the block's property; in all other cases the owner
        // refers to the parameter directly.
        own = blockProperty ? owner->AddPropRef(blockProperty) : owner->AddParProp(par);
    }
    own->SetName(name);
    return true;
}

// Inputs/Outputs page.

void TBlockPropsForm::FillArraysPage() {
    FFilling = true;
    ArrsList->clear();
    for (TMyList* array = FBlock->GetParArrays(); array; array = ChainNext(array)) {
        auto* item = new QTreeWidgetItem(ArrsList);
        item->setText(0, FromCodePage(array->GetParameterName()));
        item->setText(1, FromCodePage(array->GetComment()));
        item->setIcon(0, ParIcon(ParIconIndex(*array)));
        SetRowObject(item, array);
    }
    // Sorted by name for display only. Row numbers here say nothing about the chain, so the array
    // is always taken from the row's address.
    ArrsList->sortItems(0, Qt::AscendingOrder);
    FFilling = false;
    ArrVisibleCheck->setEnabled(!FBlock->GetContainer());
    ArrPanel->setVisible(FBlock->GetContainer());
    const bool any = ArrsList->topLevelItemCount() > 0;
    Panel5->setVisible(any);
    // A block without arrays does not show the page at all, and the rest of the filling is
    // skipped.
    PageControl->setTabVisible(PageControl->indexOf(ArrsPage), any);
    if (!any) return;
    ArrsList->setCurrentItem(ArrsList->topLevelItem(0));
    // Called directly as well, because selecting a row that is already the current one sends no
    // signal.
    ArrsListSelectItem();
    FillOwnParsView();
}

void TBlockPropsForm::ArrsListSelectItem() {
    TMyList* array = SelectedArray();
    if (!array) return;
    ArrCommentEdit->setText(FromCodePage(array->GetComment()));
    ArrVisibleCheck->setChecked(array->GetVisible());
    ArrDimEdit->setText(QString::number(array->GetParams().size()));
}

void TBlockPropsForm::ChangeArrayCount() {
    TMyList* array = SelectedArray();
    if (!array) return;
    std::string text = ToCodePage(ArrDimEdit->text());
    int32_t wanted = 0;
    if (!ParseIntText(text, wanted)) {
        Error(NotValidFor(text, I18N.Translate("array dimension")));
    } else {
        int32_t count = static_cast<int32_t>(array->GetParams().size());
        // An unchanged number asks nothing, which matters because the field also reports when it
        // is merely left.
        if (wanted != count && ConfirmArrayCount(array, wanted)) {
            // The array changes one element at a time: from 4 to 2 two are removed, from 2 to 5
            // three are added. Only one of the two loops does anything.
            for (; count > wanted; --count) FBlock->RemoveArrayElement(array);
            for (; count < wanted; ++count) FBlock->AddArrayElement(array);
            FillOwnParsView();
        }
    }
    // Shows the true count in every case, so a refused or unreadable number does not stay in the
    // field.
    ArrDimEdit->setText(QString::number(array->GetParams().size()));
}

bool TBlockPropsForm::ConfirmArrayCount(TMyList* array, int count) {
    if (count < 0 || count < array->GetDimMin()) {
        Error(ArrayDimensionError(" is too small"));
        return false;
    }
    // A maximum of 0 or less means no upper limit. With a minimum of 2 and a maximum of 8, the
    // counts 1 and 9 are refused and 8 leads to the question.
    if (array->GetDimMax() > 0 && count > array->GetDimMax()) {
        Error(ArrayDimensionError(" is too big"));
        return false;
    }
    return Confirm(I18N.Translate("Do you really want to change") + "\n" +
                   I18N.Translate("the count of") + " " + array->GetParameterName() + "?");
}

TPars* TBlockPropsForm::OwnParAt(int row) const {
    // A row outside the view gives no item and hence null.
    return RowObject<TPars>(ComplexBlockParsView->topLevelItem(row));
}

void TBlockPropsForm::FillOwnParsView() {
    if (!FBlock->GetContainer()) return;
    FFilling = true;
    ComplexBlockParsView->clear();
    // Rows follow the parameter chain exactly; MoveOwnPar relies on it when it takes the row as
    // the position.
    for (TPars* par = FBlock->GetPars(); par; par = ChainNext(par)) {
        auto* item = new QTreeWidgetItem(ComplexBlockParsView);
        item->setText(0, FromCodePage(par->GetParameterName()));
        item->setText(1, FromCodePage(par->GetAlias()));
        item->setText(2, FromCodePage(par->GetComment()));
        // Only input and output are told apart here; whether the parameter is visible does not
        // show.
        item->setIcon(0, ParIcon(par->GetIOType() == ioOutput ? 2 : 0));
        SetRowObject(item, par);
    }
    FFilling = false;
    if (ComplexBlockParsView->topLevelItemCount() > 0) {
        ComplexBlockParsView->setCurrentItem(ComplexBlockParsView->topLevelItem(0));
        OwnParSelectItem();
    }
}

void TBlockPropsForm::OwnParSelectItem() {
    TPars* par = RowObject<TPars>(ComplexBlockParsView->currentItem());
    if (!par) return;
    ComplexBlockParCommentEdit->setText(FromCodePage(par->GetComment()));
    AliasEdit->setText(FromCodePage(par->GetAlias()));
}

void TBlockPropsForm::MoveOwnPar(int distance) {
    int row = ComplexBlockParsView->indexOfTopLevelItem(ComplexBlockParsView->currentItem());
    if (row < 0) return;
    bool moved = distance < 0 ? ChainMoveUp(row, FBlock->Pars())
                              : ChainMoveDown(row, FBlock->Pars());
    // The rows are swapped only if the chain reports a move, so at either end the view and the
    // model stay alike.
    if (moved) SwapRows(ComplexBlockParsView, row, row + distance);
}

void TBlockPropsForm::DelParBtnClick() {
    TPars* par = RowObject<TPars>(ComplexBlockParsView->currentItem());
    TMyList* array = FBlock->FindArrayOfPar(par);
    if (!array || !ConfirmDeleteElement(array, par)) return;
    int row = ComplexBlockParsView->indexOfTopLevelItem(ComplexBlockParsView->currentItem());
    // Taken from its array and freed from its terminals while it still exists; deleting it comes
    // last.
    array->RemoveItem(par);
    FBlock->UnbindTerminals(par);
    FBlock->DeletePar(par);
    // The count on show belongs to the array selected in ArrsList, which need not be the one that
    // lost an element.
    if (array == SelectedArray()) ArrDimEdit->setText(QString::number(array->GetParams().size()));
    FillOwnParsView();
    if (row < ComplexBlockParsView->topLevelItemCount()) {
        ComplexBlockParsView->setCurrentItem(ComplexBlockParsView->topLevelItem(row));
        OwnParSelectItem();
    }
    // At this level ParsList shows the same parameters, so its rows would keep the deleted one's
    // address.
    if (FBlock->GetUnderLevel() == blProject) FillParsList();
}

bool TBlockPropsForm::ConfirmDeleteElement(TMyList* array, TPars* par) {
    // The limit is tested before the question, so the user is not asked about something that
    // cannot be done: with three elements and a minimum of 3 the answer is the error.
    if (static_cast<int32_t>(array->GetParams().size()) - 1 < array->GetDimMin()) {
        Error(ArrayDimensionError(" is too small"));
        return false;
    }
    return Confirm(I18N.Translate("Do you really want to delete") + " " +
                   par->GetParameterName() + "?");
}

// Lists page.

void TBlockPropsForm::FillListsPage() {
    // Only a block that can have lists shows the page; the view is filled either way.
    PageControl->setTabVisible(PageControl->indexOf(ListsPage), FBlock->GetHasLists());
    FFilling = true;
    ListList->clear();
    for (TParList* list = FBlock->GetParLists(); list; list = ChainNext(list)) {
        auto* item = new QTreeWidgetItem(ListList);
        item->setText(0, FromCodePage(list->GetListName()));
        item->setText(1, FromCodePage(list->GetComment()));
        item->setIcon(0, ParIcon(4));
        SetRowObject(item, list);
    }
    FFilling = false;
    Panel8->setVisible(ListList->topLevelItemCount() > 0);
    if (ListList->topLevelItemCount() > 0) {
        ListList->setCurrentItem(ListList->topLevelItem(0));
        ListListSelectItem();
    }
}

void TBlockPropsForm::ListListSelectItem() {
    TParList* list = SelectedList();
    if (!list) return;
    Panel8->show();
    ListCommentEdit->setText(FromCodePage(list->GetComment()));
    ListNameEdit->setText(FromCodePage(list->GetListName()));
}

void TBlockPropsForm::RenameList() {
    TParList* list = SelectedList();
    if (!list) return;
    std::string name = ToCodePage(ListNameEdit->text());
    // The list itself is left out of the search, so keeping its own name does not count as a
    // duplicate.
    if (FBlock->HasParList(name, list)) {
        Error(ListExists(name));
    } else if (name.empty()) {
        Error(I18N.Translate("List name should not be empty"));
    } else if (name != list->GetListName()) {
        // References are renamed from the topmost block down, and before the list itself, since
        // they are found by the old name that the next line overwrites.
        RootOf(*FBlock).RenameEditedListRefs(list->GetListName(), name);
        list->SetListName(name);
        ListList->currentItem()->setText(0, FromCodePage(name));
    }
    // After a refusal this brings the valid name back into the field.
    ListNameEdit->setText(FromCodePage(list->GetListName()));
}

std::string TBlockPropsForm::NextListName() const {
    std::string stem = I18N.Translate("LIST");
    // Takes the first free number, also one in a gap: with LIST1 and LIST3 present the next is
    // LIST2. A block has a limited number of lists, so the search ends.
    for (int32_t number = 1;; ++number) {
        std::string name = stem + std::to_string(number);
        if (!FBlock->HasParList(name, nullptr)) return name;
    }
}

void TBlockPropsForm::AddListActionExecute() {
    if (!FBlock) return;
    TParList* list = FBlock->AddParList();
    list->SetListName(NextListName());
    auto* item = new QTreeWidgetItem(ListList);
    item->setText(0, FromCodePage(list->GetListName()));
    item->setIcon(0, ParIcon(4));
    SetRowObject(item, list);
    ListList->setCurrentItem(item);
    // Also brings Panel8 back, which is hidden while there are no lists. It has to come before
    // setFocus, as a field in a hidden panel cannot take the focus.
    ListListSelectItem();
    ListNameEdit->setFocus();
}

void TBlockPropsForm::RemoveListActionExecute() {
    TParList* list = FBlock ? SelectedList() : nullptr;
    if (!list) return;
    // A copy, because the name is still needed for the question and for the references.
    std::string name = list->GetListName();
    if (!Confirm(I18N.Translate("Do you really want to remove list") + "\n" + name + "?")) return;
    // References are emptied before the list goes, so no parameter keeps the name of a deleted
    // list.
    RootOf(*FBlock).RenameEditedListRefs(name, "");
    list->Delete(FBlock->ParLists());
    // Filling the view again drops the row that still holds the deleted list's address.
    FillListsPage();
}

// Stores the Block page and brings the drawing in line with all edits of the dialog. The drawing
// with 1 comes before the height and the pins are adapted, the one with 0 after them; this order
// has to stay.
void TBlockPropsForm::ApplyActionExecute() {
    if (!FBlock) return;
    StoreBlockPage();
    if (FSurface) FBlock->Draw(*FSurface, 1);
    FBlock->FitHeightToPins();
    FBlock->SyncEditedListNames(true);
    FBlock->DropHiddenParLines();
    if (FSurface) {
        // Pin lines belong to the diagram around the block, so a block without an owner has none
        // to update.
        if (FBlock->GetOwnerBlock()) FBlock->UpdatePinLines(*FBlock);
        FBlock->Draw(*FSurface, 0);
    }
    // Other windows show the block too, or what is inside it.
    if (MainForm) MainForm->RepaintBlockWindows(FBlock);
}

TBlockPropsForm& BlockPropsForm() { return EditorForm<TBlockPropsForm>(); }
