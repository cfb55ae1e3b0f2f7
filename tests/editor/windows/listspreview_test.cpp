/*
 * Tests the lists window against a small project built in memory: a tree of devices with their
 * lists, and a table of the entries of the list shown. The fixture's constructor fills device 3,
 * its block and the list L1, then opens the window on that project, so a test that adds to the
 * project later calls Refill before looking. Tests then drive the window through its own handlers,
 * mouse events or the main window's menu item, and compare tree nodes, table columns, the
 * clipboard or the model. Dialog steps are handed to WhileShown before the click that opens the
 * dialog.
 */
#include "editor/windows/listspreview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "editor/windows/blockpropsform.h"
#include "model/extralist.h"
#include "model/valuetext.h"
#include "tests/editor/windows/dialogsteps.h"
#include "tests/editor/windows/toolsfixture.h"

namespace {

using P = TProjectTree;

// Reads the rows in view order without sorting, so a comparison with its result checks the order
// of the rows as well as their texts.
std::vector<std::string> Column(const QTreeWidget& view, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < view.topLevelItemCount(); ++row)
        texts.push_back(view.topLevelItem(row)->text(column).toStdString());
    return texts;
}

std::vector<std::string> Children(const QTreeWidgetItem& node) {
    std::vector<std::string> texts;
    for (int i = 0; i < node.childCount(); ++i) texts.push_back(node.child(i)->text(0).toStdString());
    return texts;
}

class ListsPreview : public TToolsTest {
  protected:
    // Device 3 "Dev1" with the list L1: zeta INT 42, alpha TIME 09:30, and
    // mid FLOAT 0.5 written the way a user types it.
    ListsPreview()
        : Mix(MakeItem("CAPTION = \"Mix\"; FUNCTION = \"MIX\";\n"
                       "PARAMETER = Z{ IO = INPUT; TYPE = INT; }\n"
                       "PARAMETER = T{ IO = INPUT; TYPE = TIME; }\n"
                       "PARAMETER = F{ IO = INPUT; TYPE = FLOAT; }\n")),
          Dev(AddDevice(3, "Dev1")),
          Block(*Dev.AddChild(Mix.get(), true)) {
        P::AddList(Dev, "L1");
        P::AddList(Dev, "L2");
        // The separator is a point while mid is typed with a comma. The value column is later
        // expected to read "0,5", the text as typed.
        SetDecimalSeparator('.');
        const struct {
            const char* Par;
            const char* Name;
            const char* Value;
        } entries[] = {{"Z", "zeta", "42"}, {"T", "alpha", "09:30"}, {"F", "mid", "0,5"}};
        // The entries go in as zeta, alpha, mid, so the expected order alpha, mid, zeta cannot
        // come from the order of entry.
        for (const auto& entry : entries) {
            P::Enter(P::Par(Block, entry.Par), "L1", entry.Name);
            EXPECT_TRUE(P::Par(Block, entry.Par).SetValueText(entry.Value)) << entry.Value;
        }
        P::Par(Block, "F").SetConst(true);
        // Joined to Archive without a name and to the watch list as "w", which lets the tests tell
        // the two naming rules apart: the same parameter is listed as "alpha" in the first and as
        // "w" in the second.
        P::Join(P::Par(Block, "T"), xArchive, "");
        P::Join(P::Par(Block, "T"), xWatch, "w");
        // Comes last, so that the window is filled from the finished lists.
        Form().ShowLists(&Tree->Project());
    }

    static TLists& Form() { return Lists(); }

    QTreeWidgetItem* DeviceNode() { return Form().ListsTree->topLevelItem(0); }
    // The list node of that caption under the first device.
    QTreeWidgetItem* ListNode(const std::string& caption) {
        // Null when the tree has no device. The loop is then skipped, and the call ends in a
        // recorded failure and a null result, without stopping the test.
        QTreeWidgetItem* device = DeviceNode();
        for (int i = 0; device && i < device->childCount(); ++i)
            if (device->child(i)->text(0).toStdString() == caption) return device->child(i);
        ADD_FAILURE() << "no list " << caption;
        return nullptr;
    }
    QTreeWidgetItem* Row(const std::string& caption) {
        for (int row = 0; row < Form().ParsView->topLevelItemCount(); ++row)
            if (Form().ParsView->topLevelItem(row)->text(0).toStdString() == caption)
                return Form().ParsView->topLevelItem(row);
        ADD_FAILURE() << "no row " << caption;
        return nullptr;
    }

    // The order of these three members matters, as they are initialised in it: Block is made from
    // the item Mix holds and is added to Dev.
    std::unique_ptr<TLibFunction> Mix;
    TAlgoBlock& Dev;
    TAlgoBlock& Block;
};

TEST_F(ListsPreview, TheTreeHoldsDevicesWithTheirLists) {
    // A device inside a device and one inside a group.
    Tree->AddDevice(Dev, 7);
    // Device 9 gets a node of its own because a group is no device. Device 7, inside Dev1, gets
    // none: the tree has two top nodes, and Dev1 has only lists below it.
    Tree->AddDevice(Tree->AddContainer(Tree->Project()), 9).SetDeviceName("Deep");
    // The window was filled before these devices existed. No device and no list are passed, so the
    // table stays empty.
    Form().Refill(nullptr, "", nullptr);
    ASSERT_EQ(Form().ListsTree->topLevelItemCount(), 2);
    EXPECT_EQ(DeviceNode()->text(0).toStdString(), "3  Dev1");
    EXPECT_EQ(Form().ListsTree->topLevelItem(1)->text(0).toStdString(), "9  Deep");
    // Never the upper level.
    EXPECT_EQ(Children(*DeviceNode()), (std::vector<std::string>{"L1", "L2", "Watch list",
                                                                 "Web panel", "Alarms",
                                                                 "Archive"}));
    EXPECT_EQ(Form().ParsView->topLevelItemCount(), 0);
    EXPECT_EQ(Form().windowTitle().toStdString(), "Lists Preview");
}

TEST_F(ListsPreview, AListShowsItsEntriesWithValuesAndOtherLists) {
    Form().ShowList(ListNode("L1"));
    EXPECT_EQ(Form().GetCurrentDevice(), &Dev);
    EXPECT_EQ(Column(*Form().ParsView, 0), (std::vector<std::string>{"alpha", "mid", "zeta"}));
    EXPECT_EQ(Column(*Form().ParsView, 1), (std::vector<std::string>{"09:30", "0,5", "42"}));
    EXPECT_EQ(Column(*Form().ParsView, 2), (std::vector<std::string>{"Watch list, Archive", "", ""}));
    // Fed by its list: marked; a constant input is not.
    EXPECT_FALSE(Row("alpha")->icon(0).isNull());
    EXPECT_TRUE(Row("mid")->icon(0).isNull());

    Form().ClipbClick();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "alpha\nmid\nzeta\n");
    // L2 is empty, and copying it must replace the three names copied before with an empty text.
    Form().ShowList(ListNode("L2"));
    Form().ClipbClick();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "");
}

TEST_F(ListsPreview, ExtraListsNameTheirMembers) {
    TAlgoBlock& f = Tree->AddFunction(Dev);
    // Not renaming: the parameter name, unless its device list is missing;
    // then its alarm name, or no row at all.
    P::Join(P::Par(f, "A"), xArchive, "");
    P::Join(P::Par(f, "B"), xArchive, "");
    P::Join(P::Par(f, "Q"), xArchive, "");
    // "nolist" is not a list of the device, so A, which has no alarm, gets no row, while B below
    // falls back to "Alarm B". Q is in the existing L2 and shows its name there, "after". "Alarm
    // B" comes before "after" because capitals sort before small letters.
    P::Enter(P::Par(f, "A"), "nolist", "lost");
    P::Enter(P::Par(f, "B"), "nolist", "alarmed");
    P::Join(P::Par(f, "B"), xAlarms, "Alarm B");
    P::Enter(P::Par(f, "Q"), "L2", "after");
    Form().ShowList(ListNode("Archive"));
    EXPECT_EQ(Column(*Form().ParsView, 0),
              (std::vector<std::string>{"Alarm B", "after", "alpha"}));
    // Renaming: the name in the list.
    Form().ShowList(ListNode("Watch list"));
    EXPECT_EQ(Column(*Form().ParsView, 0), std::vector<std::string>{"w"});
}

TEST_F(ListsPreview, EditOpensThePropertiesDialogAndKeepsTheEntryInView) {
    TPars& mid = P::Par(Block, "F");
    TBlockPropsForm& dialog = BlockPropsForm();
    Form().ShowList(ListNode("L1"));
    Form().ParsView->setCurrentItem(Row("mid"));
    // The user moves the entry to the list L2 in the dialog.
    WhileShown(dialog, [&] {
        EXPECT_EQ(dialog.PageControl->currentIndex(), 1);
        EXPECT_EQ(dialog.SelectedPar(), &mid);
        const int l2 = dialog.ListCombo->findText("L2");
        ASSERT_GE(l2, 0);
        dialog.ListCombo->setCurrentIndex(l2);
        // In Qt setCurrentIndex does not emit activated, which stands for the user's choice, so
        // the test emits it itself.
        emit dialog.ListCombo->activated(l2);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    Form().EditItemClick();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(mid.GetListName(), "L2");
    // The window follows the entry: L2 becomes the current node, and mid, its only entry, is
    // selected again as the same parameter object.
    EXPECT_EQ(Form().ListsTree->currentItem()->text(0).toStdString(), "L2");
    EXPECT_EQ(Column(*Form().ParsView, 0), std::vector<std::string>{"mid"});
    EXPECT_EQ(TLists::RowPar(Form().ParsView->currentItem()), &mid);
}

TEST_F(ListsPreview, AnEntryRemovedInTheDialogLeavesItsListShownWithoutIt) {
    auto arrayItem = MakeItem("CAPTION = \"Arr\"; FUNCTION = \"ARR\";\n"
                              "ARRAY = IN{ IO = INPUT; TYPE = INT; DIM = 2; DIMMIN = 1; DIMMAX = 4; }\n");
    TAlgoBlock& holder = *Dev.AddChild(arrayItem.get(), true);
    // The array starts with two elements, so IN[2] exists until the size becomes 1, the smallest
    // DIMMIN allows.
    P::Enter(P::Par(holder, "IN[2]"), "L1", "gone");
    Form().Refill(&Dev, "L1", nullptr);
    Form().ParsView->setCurrentItem(Row("gone"));
    TBlockPropsForm& dialog = BlockPropsForm();
    // The answer has to be in place before the dialog runs, since the new size is entered while
    // EditItemClick is still working.
    User.Buttons = {mbYes};
    // The array shrinks to one element: the entry's parameter is freed.
    WhileShown(dialog, [&] {
        dialog.PageControl->setCurrentIndex(2);
        Type(dialog.ArrDimEdit, "1");
        QTest::keyClick(dialog.ArrDimEdit, Qt::Key_Return);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    Form().EditItemClick();
    EXPECT_EQ(Form().ListsTree->currentItem()->text(0).toStdString(), "L1");
    EXPECT_EQ(Column(*Form().ParsView, 0), (std::vector<std::string>{"alpha", "mid", "zeta"}));
    // The selection is dropped and does not pass to a neighbouring row.
    EXPECT_EQ(Form().ParsView->currentItem(), nullptr);
}

TEST_F(ListsPreview, FindBlockShowsTheEntrysBlock) {
    Form().ShowList(ListNode("L1"));
    Form().ParsView->setCurrentItem(Row("zeta"));
    Form().FindItemClick();
    EXPECT_FALSE(Form().isVisible());
    EXPECT_EQ(Main->Found, std::vector<TOneDirect*>{&Block});
}

TEST_F(ListsPreview, FreedBlocksLeaveNoRowOrNode) {
    Form().ShowList(ListNode("L1"));
    // All entries of L1 sit on this block, so the table must empty itself with no Refill. Deleting
    // Dev afterwards does the same for the tree and the current device. Neither reference may be
    // used once its block is deleted.
    ASSERT_TRUE(Dev.DeleteChild(&Block));
    EXPECT_EQ(Form().ParsView->topLevelItemCount(), 0);
    ASSERT_TRUE(Tree->Project().DeleteChild(&Dev));
    EXPECT_EQ(Form().ListsTree->topLevelItemCount(), 0);
    EXPECT_EQ(Form().GetCurrentDevice(), nullptr);
}

TEST_F(ListsPreview, TheMenuItemOpensTheWindowOnlyWithAProject) {
    // The constructor has already opened the window, so it is closed first; otherwise the check
    // without a project would see it open.
    Form().close();
    Main->PreviewListsItem->trigger();
    EXPECT_FALSE(Form().isVisible());
    Main->HoldProject(&Tree->Project());
    Main->PreviewListsItem->trigger();
    // Main lets go of the project, which belongs to Tree, before the test ends. The window opened
    // by the menu item stays visible.
    Main->HoldProject(nullptr);
    EXPECT_TRUE(Form().isVisible());
}

// The release of any button over a list node shows its entries; over no
// node it shows nothing.
TEST_F(ListsPreview, AnyButtonReleasedOverAListShowsIt) {
    // Mouse events of a Qt item view arrive at its viewport, so clicks and item rectangles are
    // given in the viewport's coordinates.
    QWidget* area = Form().ListsTree->viewport();
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(button);
        // Clears the entries left by the previous button, so that the click on the empty corner
        // starts from an empty table.
        Form().Refill(nullptr, "", nullptr);
        // L1 lies below a device node and has a usable rectangle only while that node is expanded.
        Form().ListsTree->expandAll();
        QTest::mouseClick(area, button, {}, QPoint(area->width() - 2, area->height() - 2));
        EXPECT_EQ(Form().ParsView->topLevelItemCount(), 0);
        QTest::mouseClick(area, button, {},
                          Form().ListsTree->visualItemRect(ListNode("L1")).center());
        EXPECT_EQ(Column(*Form().ParsView, 0), (std::vector<std::string>{"alpha", "mid", "zeta"}));
    }
}

// The hand follows the mouse: over a list node, not over a device node and
// not over the empty space below the last node, whatever came before.
TEST_F(ListsPreview, TheHandShowsOnlyOverAListNode) {
    QWidget* area = Form().ListsTree->viewport();
    Form().ListsTree->expandAll();
    const QPoint empty(area->width() - 2, area->height() - 2);
    // The order of the moves is part of the test: both arrow cases come straight after a list
    // node, so a hand left over from the move before would be noticed.
    const struct {
        const char* Where;
        QPoint At;
        Qt::CursorShape Shape;
    } moves[] = {
        {"list", Form().ListsTree->visualItemRect(ListNode("L1")).center(), Qt::PointingHandCursor},
        {"empty", empty, Qt::ArrowCursor},
        {"list again", Form().ListsTree->visualItemRect(ListNode("L2")).center(), Qt::PointingHandCursor},
        {"device", Form().ListsTree->visualItemRect(DeviceNode()).center(), Qt::ArrowCursor},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.Where);
        QMouseEvent moved(QEvent::MouseMove, QPointF(move.At), area->mapToGlobal(QPointF(move.At)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers the move before it returns, so the cursor can be read at once.
        QCoreApplication::sendEvent(area, &moved);
        EXPECT_EQ(area->cursor().shape(), move.Shape);
    }
}

}  // namespace
