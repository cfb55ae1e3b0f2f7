// The properties of one block: its texts and device data, how its
// parameters are echoed and listed, the element counts of its arrays, the
// aliases of a container's pins and the device's parameter lists. Most
// edits act on the model at once; the Block page is written back whenever
// the dialog closes. There is no Cancel.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAlgoBlock;
class TBlockProp;
class TExtImage;
class TExtraList;
class TMyList;
class TParList;
class TPars;
class TPortability;
class TPtrList;

class TBlockPropsForm : public QDialog {
    Q_OBJECT
  public:
    explicit TBlockPropsForm(QWidget* parent = nullptr);
    ~TBlockPropsForm() override;
    // Shows the block on page startPage (0 Block, 1 Parameters) with
    // startPar selected; whatever closes it, the Block page is written back
    // and the block redrawn on surface. Always true.
    bool Execute(TAlgoBlock* block, TExtImage* surface, int startPage, TPortability* ports,
                 TPars* startPar);

    // Block page.
    void FillBlockPage();
    void KEVComboChange();
    // Refuses (with a message) and restores a number that is not above 0.
    bool CheckNetNum();
    void StoreBlockPage();

    // Parameters page.
    void BuildExtraListControls();
    void ClearExtraListControls();
    void FillParsList();
    void FillListCombo();
    void ParsListSelectItem();
    // Enables the details of the selected parameter. After an edit, a list
    // box or the constant box that the edit made unavailable is cleared as
    // a click clears it; showing a parameter changes nothing of it.
    void UpdateParControls(bool afterEdit = true);
    void ShowExtraLists();
    void StoreParName();
    void StoreUnits();
    void StoreDot();
    void StoreValue();
    void ParConstCheckClick();
    void ParVisibleCheckClick();
    void ListComboChange();
    void SpeedButton1Click();
    bool CreateList(const std::string& name);
    void UpActionExecute();
    void DnActionExecute();
    void MoveSelectedPar(int distance);
    void DelSimpleParBtnClick();
    void ExtraListCheckClick(int index);
    void ExtraNameEditDone(int index);
    // On the block's owner; messages or a silent refusal. name takes the
    // name that stays when refused.
    bool SetUpperLevelName(std::string& name, bool messages);

    // Inputs/Outputs page.
    void FillArraysPage();
    void ArrsListSelectItem();
    void ChangeArrayCount();
    bool ConfirmArrayCount(TMyList* array, int count);
    void FillOwnParsView();
    void OwnParSelectItem();
    void MoveOwnPar(int distance);
    void DelParBtnClick();
    bool ConfirmDeleteElement(TMyList* array, TPars* par);

    // Lists page.
    void FillListsPage();
    void ListListSelectItem();
    void RenameList();
    void AddListActionExecute();
    void RemoveListActionExecute();
    std::string NextListName() const;

    void ApplyActionExecute();

    // The selection.
    TPars* SelectedPar() const;
    TMyList* SelectedArray() const;
    TParList* SelectedList() const;

    QTabWidget* PageControl;
    QWidget* BlockPage;
    QWidget* ParsPage;
    QWidget* ArrsPage;
    QWidget* ListsPage;
    QPushButton* OKButton;
    QPushButton* HelpButton;
    QAction* ApplyAction;
    QAction* RemoveListAction;
    QAction* AddListAction;

    QLabel *Label1, *Label2, *Label14, *Label18, *Label20, *Label21, *Label22;
    QLineEdit* CaptionEdit;
    QLineEdit* CommentEdit;
    QWidget* ProjectPanel;
    QLineEdit* ProjectNameEdit;
    QWidget* KEVPanel;
    QComboBox* KEVCombo;
    QWidget* DevicePropsPanel;
    QLineEdit* DeviceNameEdit;
    QComboBox* TypeCombo;
    QLineEdit* NetNumEdit;

    QTreeWidget* ParsList;
    QToolButton* UpBtn;
    QToolButton* DnBtn;
    QToolButton* DelSimpleParBtn;
    QWidget* Panel3;
    QLabel *Label10, *Label11, *Label15, *Label12, *Label4, *Label16, *Label17, *Label3, *Label13;
    QLineEdit* NameEdit;
    QLabel* LengthLabel;
    QComboBox* ListCombo;
    QToolButton* SpeedButton1;
    QLineEdit* UnitsEdit;
    QLineEdit* DotEdit;
    QCheckBox* ParConstCheck;
    QLineEdit* ParValueEdit;
    QLineEdit* TypeBox;
    QCheckBox* ParVisibleCheck;
    QLineEdit* ParCommentEdit;
    QGroupBox* ExtraListGroup;
    QScrollArea* ScrollBox;
    // One each per extra list of the block, in the order of its lists.
    std::vector<QCheckBox*> ExtraListChecks;
    std::vector<QLineEdit*> ExtraNameEdits;

    QTreeWidget* ArrsList;
    QWidget* Panel5;
    QLabel *Label5, *Label6, *Label7;
    QLineEdit* ArrCommentEdit;
    QCheckBox* ArrVisibleCheck;
    QLineEdit* ArrDimEdit;
    QWidget* ArrPanel;
    QTreeWidget* ComplexBlockParsView;
    QToolButton* UpButtonArr;
    QToolButton* DnButtonArr;
    QToolButton* DelParBtn;
    QLabel *CommentLabel, *Label19;
    QLineEdit* ComplexBlockParCommentEdit;
    QLineEdit* AliasEdit;

    QTreeWidget* ListList;
    QPushButton* AddListButton;
    QPushButton* RemoveListButton;
    QWidget* Panel8;
    QLabel *Label8, *Label9;
    QLineEdit* ListCommentEdit;
    QLineEdit* ListNameEdit;
    QLabel* ListNameLengthLabel;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

  private:
    void TranslateCaptions();
    void SetParRow(QTreeWidgetItem* item, TPars* par, const std::string& caption);
    TExtraList* ExtraListAt(int index) const;
    TPars* OwnParAt(int row) const;
    // The owner's property for the parameter: its name in the level above.
    TBlockProp* UpperProp(const TPars* par) const;
    bool IsComplexFunction() const;
    void ShowValue();

    TAlgoBlock* FBlock = nullptr;
    TExtImage* FSurface = nullptr;
    int FStartPage = 0;
    TPortability* FPorts = nullptr;
    TPars* FStartPar = nullptr;
    const TPtrList* FPortSet = nullptr;
    // While the dialog closes no field acts on its own leaving.
    bool FClosing = false;
    bool FFilling = false;
};

TBlockPropsForm& BlockPropsForm();
