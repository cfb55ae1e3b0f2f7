// Find and the lists preview while the project changes under them, through
// the real main window on a sample project: a list removed in the block
// properties dialog, a diagram read again, the language switched and an
// array shrunk from the diagram each free what a window shows. Afterwards
// the window shows the project as it is, and every command of it works on
// what exists now.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "editor/windows/blockpropsform.h"
#include "editor/windows/childwin.h"
#include "editor/windows/findform.h"
#include "editor/windows/listspreview.h"
#include "editor/windows/qttext.h"
#include "model/extralist.h"
#include "tests/editor/windows/dialogsteps.h"
#include "tests/editor/windows/editorfixture.h"
#include "tests/model/projecttree.h"
#include "tests/support/testname.h"
#include "xml/i18n.h"

namespace {

using P = TProjectTree;

enum class TChange { RemoveList, Reload, Language, ShrinkArray };

struct TCase {
    const char* Name;
    TChange Change;
    // The list the window shows: a parameter list by its name, an extra
    // list by its list name ("_ALARMS").
    const char* List;
    // Whether the list is still there after the change, and the entry
    // chosen in it (Lists Preview) the same parameter.
    bool Kept;
    bool EntryKept;
    // A text of an entry of that list.
    const char* Text;
};

void PrintTo(const TCase& row, std::ostream* out) { *out << row.Name; }

std::vector<std::string> Texts(const QComboBox& box) {
    std::vector<std::string> texts;
    for (int i = 0; i < box.count(); ++i) texts.push_back(ToCodePage(box.itemText(i)));
    return texts;
}

std::vector<std::string> Rows(const QTreeWidget& view) {
    std::vector<std::string> texts;
    for (int row = 0; row < view.topLevelItemCount(); ++row)
        texts.push_back(ToCodePage(view.topLevelItem(row)->text(0)));
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Every device of the project as the windows caption it, in tree order.
void Devices(const TAlgoBlock& block, std::vector<std::string>& captions) {
    for (const TAlgoBlock* child = block.GetItems(); child; child = ChainNext(child)) {
        if (child->GetHasLists())
            captions.push_back(child->GetDeviceCaption());
        else
            Devices(*child, captions);
    }
}

// The entry names of the device's list of that name, as the model holds them.
void Entries(const TAlgoBlock& block, const std::string& listName, std::vector<std::string>& names) {
    for (const TAlgoBlock* child = block.GetItems(); child; child = ChainNext(child))
        Entries(*child, listName, names);
    for (const TPars* par = block.GetPars(); par; par = ChainNext(par))
        if (par->GetListName() == listName) names.push_back(par->GetParName());
}

class ListWindows : public TEditorTest, public testing::WithParamInterface<TCase> {
  protected:
    ListWindows()
        : ArrayItem(MakeItem("CAPTION = \"Arr\"; FUNCTION = \"ARR\";\n"
                             "ARRAY = IN{ IO = INPUT; TYPE = INT; DIM = 2; DIMMIN = 1; "
                             "DIMMAX = 4; }\n")) {}
    ~ListWindows() override {
        if (!Form) return;
        User.Buttons.clear();
        User.Buttons.push_back(mbNoToAll);
        Form.reset();
    }

    void SetUp() override {
        Form = Start<TMainForm>();
        ASSERT_TRUE(Form->OpenFile(CopySample(Temp / "projects")));
        Boiler = Form->GetBlock()->GetItems();
        ASSERT_NE(Boiler, nullptr);
        ASSERT_TRUE(Boiler->GetHasLists());
        // A block whose second array element is an entry of the list, and
        // whose first is an alarm.
        Holder = Boiler->AddChild(ArrayItem.get(), true);
        P::Enter(P::Par(*Holder, "IN[2]"), "Settings", "Shrunk away");
        P::Join(P::Par(*Holder, "IN[1]"), xAlarms, "Holder alarm");
    }

    // The user's change, through the window or menu that makes it.
    void Make(TChange change) {
        switch (change) {
        case TChange::RemoveList: {
            Form->OpenBlockWindow(Boiler);
            TBlockPropsForm& dialog = BlockPropsForm();
            WhileShown(dialog, [this, &dialog] {
                dialog.PageControl->setCurrentWidget(dialog.ListsPage);
                QList<QTreeWidgetItem*> rows =
                    dialog.ListList->findItems("Settings", Qt::MatchExactly);
                ASSERT_EQ(rows.size(), 1);
                dialog.ListList->setCurrentItem(rows[0]);
                User.Buttons = {mbYes};
                QTest::keyClick(dialog.ListList, Qt::Key_R, Qt::ControlModifier);
                QTest::keyClick(&dialog, Qt::Key_Escape);
            });
            Form->BlockPropertiesItem->trigger();
            break;
        }
        case TChange::Reload:
            Form->OpenBlockWindow(Boiler);
            User.Buttons = {mbYes};
            Form->ReloadItem->trigger();
            break;
        case TChange::Language: Form->LangItem->actions()[1]->trigger(); break;
        case TChange::ShrinkArray: {
            Form->OpenBlockWindow(Boiler);
            TMDIChild* window = Form->ActiveDiagram();
            ASSERT_NE(window, nullptr);
            // The block's menu in the diagram, its Properties... item.
            window->ShowBlockMenu(Holder);
            ASSERT_FALSE(User.Menus.empty());
            const std::vector<std::string>& items = User.Menus.back();
            auto item = std::find(items.begin(), items.end(), "Properties...");
            ASSERT_NE(item, items.end());
            User.MenuPicks = {int32_t(item - items.begin())};
            TBlockPropsForm& dialog = BlockPropsForm();
            WhileShown(dialog, [this, &dialog] {
                dialog.PageControl->setCurrentIndex(2);
                User.Buttons = {mbYes};
                Type(dialog.ArrDimEdit, "1");
                QTest::keyClick(dialog.ArrDimEdit, Qt::Key_Return);
                QTest::keyClick(&dialog, Qt::Key_Escape);
            });
            window->ShowBlockMenu(Holder);
            break;
        }
        }
        // What the change left for later runs before the user acts again.
        QTest::qWait(20);
    }

    // The caption the windows give the device's list now.
    std::string Caption(const std::string& list) const {
        if (list[0] != '_') return list;
        for (const TExtraList* extra = Boiler->GetExtraLists(); extra; extra = ChainNext(extra))
            if (extra->GetListName() == list) return extra->GetComment();
        ADD_FAILURE() << "no extra list " << list;
        return list;
    }

    std::vector<std::string> LiveDevices() const {
        std::vector<std::string> captions;
        Devices(*Form->GetBlock(), captions);
        return captions;
    }

    std::unique_ptr<TLibFunction> ArrayItem;
    std::unique_ptr<TMainForm> Form;
    TAlgoBlock* Boiler = nullptr;
    TAlgoBlock* Holder = nullptr;
};

class FindAfterChange : public ListWindows {};
class ListsAfterChange : public ListWindows {};

TEST_P(FindAfterChange, SearchesWhatExistsNow) {
    const TCase& row = GetParam();
    Form->FindItem->trigger();
    TFindForm& find = FindForm();
    ASSERT_TRUE(find.isVisible());
    ASSERT_EQ(find.DeviceCombo->currentIndex(), 0);
    const int list = find.ListCombo->findText(FromCodePage(Caption(row.List)));
    ASSERT_GE(list, 0) << row.List;
    find.ListCombo->setCurrentIndex(list);
    emit find.ListCombo->activated(list);
    find.TextEdit->setText(row.Text);
    find.FindButton->click();
    ASSERT_FALSE(find.GetResults().empty());

    Make(row.Change);
    std::vector<std::string> devices = LiveDevices();
    devices.push_back(I18N.Translate("--ANY--"));
    EXPECT_EQ(Texts(*find.DeviceCombo), devices);
    EXPECT_EQ(find.DeviceCombo->currentIndex(), 0);
    EXPECT_TRUE(find.GetResults().empty());
    User.Shown.clear();
    find.FindButton->click();
    if (row.Kept) {
        EXPECT_EQ(ToCodePage(find.ListCombo->currentText()), Caption(row.List));
        EXPECT_FALSE(find.GetResults().empty());
        EXPECT_TRUE(User.Shown.empty());
    } else {
        // The list is gone: none is chosen, and nothing is found in it.
        EXPECT_EQ(find.ListCombo->currentIndex(), -1);
        ASSERT_EQ(User.Shown.size(), 1u);
        EXPECT_EQ(User.Shown[0].Text, I18N.Translate("The text you entered was not found"));
    }
}

TEST_P(ListsAfterChange, ShowsWhatExistsNow) {
    const TCase& row = GetParam();
    Form->PreviewListsItem->trigger();
    TLists& lists = Lists();
    ASSERT_TRUE(lists.isVisible());
    auto listNode = [&lists](const std::string& caption) -> QTreeWidgetItem* {
        QTreeWidgetItem* device = lists.ListsTree->topLevelItem(0);
        for (int i = 0; device && i < device->childCount(); ++i)
            if (ToCodePage(device->child(i)->text(0)) == caption) return device->child(i);
        return nullptr;
    };
    QTreeWidgetItem* before = listNode(Caption(row.List));
    ASSERT_NE(before, nullptr);
    lists.ListsTree->setCurrentItem(before);
    lists.ShowList(before);
    QList<QTreeWidgetItem*> chosen = lists.ParsView->findItems(row.Text, Qt::MatchExactly);
    ASSERT_EQ(chosen.size(), 1);
    lists.ParsView->setCurrentItem(chosen[0]);

    Make(row.Change);
    std::vector<std::string> devices;
    for (int i = 0; i < lists.ListsTree->topLevelItemCount(); ++i)
        devices.push_back(ToCodePage(lists.ListsTree->topLevelItem(i)->text(0)));
    EXPECT_EQ(devices, LiveDevices());
    if (row.Kept) {
        ASSERT_NE(lists.ListsTree->currentItem(), nullptr);
        EXPECT_EQ(ToCodePage(lists.ListsTree->currentItem()->text(0)), Caption(row.List));
        // The entry stays selected where it is still there.
        QTreeWidgetItem* entry = lists.ParsView->currentItem();
        EXPECT_EQ(entry ? ToCodePage(entry->text(0)) : "", row.EntryKept ? row.Text : "");
    } else {
        EXPECT_EQ(lists.ParsView->topLevelItemCount(), 0);
        EXPECT_EQ(lists.GetCurrentDevice(), nullptr);
    }
    // Find Block goes to the entry still selected, if any.
    lists.FindItemClick();
    EXPECT_FALSE(lists.isVisible());
    lists.show();
    // Every list node shows the entries the device holds now.
    QTreeWidgetItem* device = lists.ListsTree->topLevelItem(0);
    ASSERT_NE(device, nullptr);
    for (int i = 0; i < device->childCount(); ++i) {
        QTreeWidgetItem* node = device->child(i);
        QTest::mouseClick(lists.ListsTree->viewport(), Qt::LeftButton, {},
                          lists.ListsTree->visualItemRect(node).center());
        EXPECT_EQ(lists.GetCurrentDevice(), Boiler) << ToCodePage(node->text(0));
    }
    if (QTreeWidgetItem* settings = listNode("Settings")) {
        lists.ShowList(settings);
        std::vector<std::string> entries;
        Entries(*Boiler, "Settings", entries);
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(Rows(*lists.ParsView), entries);
    }
    // Edit... opens the dialog on the entry selected, in the first list
    // that has one.
    for (int i = 0; i < device->childCount() && lists.ParsView->topLevelItemCount() == 0; ++i)
        lists.ShowList(device->child(i));
    ASSERT_GT(lists.ParsView->topLevelItemCount(), 0);
    lists.ParsView->setCurrentItem(lists.ParsView->topLevelItem(0));
    const TPars* par = TLists::RowPar(lists.ParsView->currentItem());
    TBlockPropsForm& dialog = BlockPropsForm();
    WhileShown(dialog, [&dialog, par] {
        EXPECT_EQ(dialog.SelectedPar(), par);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    lists.EditItemClick();
    EXPECT_FALSE(dialog.isVisible());
}

// The device's list "Settings" holds "Low limit" on a block of its diagram;
// the alarm list holds "Holder alarm" and "Settings" holds "Shrunk away",
// both on the array block. A reload reads the diagram's blocks anew.
const TCase FindCases[] = {
    {"RemovedList", TChange::RemoveList, "Settings", false, false, "limit"},
    {"Reload", TChange::Reload, "Settings", true, false, "limit"},
    {"Language", TChange::Language, "_ALARMS", true, true, "alarm"},
};

const TCase ListsCases[] = {
    {"RemovedList", TChange::RemoveList, "Settings", false, false, "Low limit"},
    {"Reload", TChange::Reload, "Settings", true, false, "Low limit"},
    {"Language", TChange::Language, "_ALARMS", true, true, "Holder alarm"},
    {"ShrunkArray", TChange::ShrinkArray, "Settings", true, false, "Shrunk away"},
};

INSTANTIATE_TEST_SUITE_P(Changes, FindAfterChange, testing::ValuesIn(FindCases),
                         NameFrom<&TCase::Name>);
INSTANTIATE_TEST_SUITE_P(Changes, ListsAfterChange, testing::ValuesIn(ListsCases),
                         NameFrom<&TCase::Name>);

}  // namespace
