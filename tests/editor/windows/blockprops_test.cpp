// The block properties dialog driven through its Execute as the user
// drives it: fields typed into and left, boxes clicked, the dialog closed
// by its button, Esc or the close box.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "editor/settings/portability.h"
#include "editor/windows/blockpropsform.h"
#include "editor/windows/qttext.h"
#include "model/algoblock.h"
#include "model/blockprop.h"
#include "model/extralist.h"
#include "model/mylist.h"
#include "model/parlist.h"
#include "model/pars.h"
#include "model/valuetext.h"
#include "tests/editor/windows/dialogsteps.h"
#include "tests/support/textfit.h"
#include "tests/model/blockfixture.h"
#include "tests/model/projecttree.h"
#include "tests/support/runprogram.h"
#include "tests/support/scripteduser.h"
#include "tests/support/testname.h"
#include "xml/i18n.h"
#include "xml/xmlreader.h"

namespace {

using P = TProjectTree;

// Five extra lists; the second and the fourth carry names of their own.
std::string Description(bool webPanelFirst) {
    // The types limit which parameters the list takes: here BOOL and FLOAT, so a string is
    // refused. NAMELENGTH becomes the longest name its edit field accepts.
    std::string alarms =
        "EXTRALIST = _ALARMS{ COMMENT = \"Alarms\"; TYPE = BOOL; TYPE = FLOAT; RENAME = ; "
        "NAMELENGTH = 12; }\n";
    std::string web = "EXTRALIST = _WEBPANEL{ COMMENT = \"Web panel\"; TYPE = ALL; }\n";
    // The order of this text gives the lists their indexes, which the tests use as numbers: watch
    // 0, archive 3, upper level 4. Alarms is 1 and the web panel 2, or the other way round when
    // webPanelFirst is set.
    return "EXTRALIST = _WATCH{ COMMENT = \"Watch\"; TYPE = ALL; }\n" +
           (webPanelFirst ? web + alarms : alarms + web) +
           "EXTRALIST = _ARCHIVE{ COMMENT = \"Archive\"; TYPE = FLOAT; RENAME = ; "
           "NAMELENGTH = 8; }\n"
           "EXTRALIST = _UPPERLEVEL{ COMMENT = \"Upper\"; TYPE = ALL; RENAME = ; }\n";
}

// A project with a device (list HEAT, arrays IN and OUT with terminals), a
// function F in it and a function G in a group in it.
struct TPropsTree {
    explicit TPropsTree(bool webPanelFirst = false) {
        DescriptionItem = MakeItem(Description(webPanelFirst));
        // The project description is shared by the whole program and not held by this tree, so the
        // destructor has to take it back.
        SetProjectDescription(DescriptionItem.get());
        // Both arrays start with two elements but have different upper limits, 8 and 4. A count of
        // 5 is therefore accepted for IN and refused for OUT.
        DeviceItem = MakeItem(
            "CAPTION = \"Module\"; FUNCTION = \"IOM\"; LEVEL = DEVICE; UNDERLEVEL = PROJECT;\n"
            "CONTAINER = TRUE; LIST = TRUE;\n"
            "ARRAY = IN{ IO = INPUT; TYPE = FLOAT; DIM = 2; DIMMIN = 1; DIMMAX = 8; }\n"
            "ARRAY = OUT{ IO = OUTPUT; TYPE = BOOL; DIM = 2; DIMMIN = 1; DIMMAX = 4; }\n"
            "TERMINAL = 0{ NAME = \"AI1\"; ARRAY = \"IN\"; }\n");
        // One input of each type the value field has to check, and one output. Their order here is
        // the order of the chain, ABITSQ.
        FunctionItem = MakeItem(
            "CAPTION = \"Fn\"; FUNCTION = \"FN\"; LEVEL = PROJECT; UNDERLEVEL = DEVICE;\n"
            "PARAMETER = A{ IO = INPUT; TYPE = FLOAT; }\n"
            "PARAMETER = B{ IO = INPUT; TYPE = BOOL; }\n"
            "PARAMETER = I{ IO = INPUT; TYPE = INT; }\n"
            "PARAMETER = T{ IO = INPUT; TYPE = TIME; }\n"
            "PARAMETER = S{ IO = INPUT; TYPE = STRING; }\n"
            "PARAMETER = Q{ IO = OUTPUT; TYPE = FLOAT; }\n");
        GroupItem = MakeItem(
            "CAPTION = \"Group\"; COMMENT = \"pumps\"; FUNCTION = \"COMPLEX\"; LEVEL = DEVICE;\n"
            "UNDERLEVEL = DEVICE; CONTAINER = TRUE;\n");
        Project.SetFunctionName("MAIN");
        Project.SetContainer(true);
        Project.SetDeviceName("Plant");
        // The tree is Project, Device, then F and Group side by side, then G in Group. F and G
        // come from the same library item, so their parameters share names but are separate
        // objects.
        Device = Project.AddChild(DeviceItem.get(), true);
        Device->SetDeviceName("Boiler");
        Device->SetNetNum(5);
        P::AddList(*Device, "HEAT");
        F = Device->AddChild(FunctionItem.get(), true);
        Group = Device->AddChild(GroupItem.get(), true);
        G = Group->AddChild(FunctionItem.get(), true);
    }
    ~TPropsTree() {
        // The blocks go first, while the library items they were made from and the description are
        // still there. The description is withdrawn next, before its item is destroyed with the
        // members.
        Project.Clear();
        SetProjectDescription(nullptr);
    }

    // Declared before Project on purpose of lifetime: members are destroyed in reverse order, so
    // the items outlive the blocks that refer to them.
    std::unique_ptr<TLibFunction> DescriptionItem, DeviceItem, FunctionItem, GroupItem;
    TAlgoBlock Project{nullptr, nullptr, false};
    TAlgoBlock* Device;
    TAlgoBlock* F;
    TAlgoBlock* Group;
    TAlgoBlock* G;
};

class BlockPropsTest : public testing::Test {
  protected:
    // The dialog is one object shared by the tests, not a new one per test. A test has to leave it
    // closed, which Run checks at its end.
    TBlockPropsForm& Form = BlockPropsForm();
    // Plays the user for message boxes and input boxes. Buttons and Inputs hold the answers in the
    // order they will be asked for, and Shown collects the boxes that appeared.
    TScriptedUser User;

    // A test that loaded a language leaves none behind, however it ended.
    ~BlockPropsTest() override { I18N.Clear(); }

    // Opens the dialog on block, runs steps inside it and closes it by Esc.
    void Run(TAlgoBlock* block, int page, const std::function<void()>& steps,
             TPortability* ports = nullptr) {
        // The steps are handed over before Execute because Execute does not return until the
        // dialog is closed. Esc is sent only if the steps left the dialog open; without it the
        // call would not come back.
        WhileShown(Form, [&] {
            steps();
            if (Form.isVisible()) QTest::keyClick(&Form, Qt::Key_Escape);
        });
        // Esc is not a cancel here. Execute returns true and the edits made in the steps stay in
        // the block.
        EXPECT_TRUE(Form.Execute(block, nullptr, page, ports, nullptr));
        EXPECT_FALSE(Form.isVisible());
    }
    // Selects the parameter row of that caption.
    void Select(const QString& caption) {
        // A caption that is missing or occurs twice would make the choice of row a matter of luck.
        // The assertion leaves this helper only, so the calling test runs on after a failure.
        auto rows = Form.ParsList->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1) << caption.toStdString();
        Form.ParsList->setCurrentItem(rows[0]);
    }
    // Typing into a field and Enter.
    static void Enter(QLineEdit* edit, const QString& text) {
        // Typing alone leaves the text in the field. Return is what makes the dialog check and
        // store it while it stays open.
        Type(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        // Questions are in this list as well as errors, in the order shown. A test that answers a
        // question must expect its text too.
        for (const auto& shown : User.Shown) texts.push_back(shown.Text);
        return texts;
    }
};

// Asks whether the widget would be seen with the dialog open, so the answer concerns the panel's
// own state and its parents' up to the dialog.
bool Shows(const QWidget* widget) { return widget->isVisibleTo(&BlockPropsForm()); }

TEST_F(BlockPropsTest, TheBlockPageShowsWhatTheBlockIs) {
    TPropsTree tree;
    tree.Device->SetDeviceType(nrMaster);
    // The device's function is IOM, which stands in the second and in the third set. The first set
    // that has it fills the combo box, so the box holds Controller and Module and nothing of
    // "Second set".
    std::istringstream xml(
        "<r><S><P><D>OTHER</D><A>x</A></P></S>"
        "<S><P><D>CTRL</D><A>Controller</A></P><P><D>IOM</D><A>Module</A></P></S>"
        "<S><P><D>IOM</D><A>Second set</A></P></S></r>");
    std::unique_ptr<TPortability> ports(TPortability::Create());
    TXMLElement* root = TXMLElement::Read(xml);
    ASSERT_TRUE(root && ports->ReadElement(root));
    // The tree can go before the dialog is opened; the dialog works from ports, which has to live
    // through the calls to Run.
    TXMLElement::Free(root);

    Run(tree.Device, 0, [&] {
        EXPECT_TRUE(Shows(Form.DevicePropsPanel));
        EXPECT_FALSE(Shows(Form.ProjectPanel));
        EXPECT_EQ(Form.DeviceNameEdit->text(), "Boiler");
        EXPECT_EQ(Form.TypeCombo->currentText(), "MASTER");
        EXPECT_EQ(Form.NetNumEdit->text(), "5");
        EXPECT_TRUE(Shows(Form.KEVPanel));
        ASSERT_EQ(Form.KEVCombo->count(), 2);
        EXPECT_EQ(Form.KEVCombo->itemText(0), "Controller");
        EXPECT_EQ(Form.KEVCombo->currentText(), "Module");
    }, ports.get());
    // The same port sets are passed, but none of them has a device named MAIN, so the panel with
    // the combo box stays hidden.
    Run(&tree.Project, 0, [&] {
        EXPECT_FALSE(Shows(Form.DevicePropsPanel));
        EXPECT_TRUE(Shows(Form.ProjectPanel));
        EXPECT_EQ(Form.ProjectNameEdit->text(), "Plant");
        EXPECT_FALSE(Shows(Form.KEVPanel));
        // Neither field gets Return. The first is stored when the focus moves on to the caption,
        // at the latest on closing, and the caption when Esc closes the dialog.
        Type(Form.ProjectNameEdit, "Mill");
        Type(Form.CaptionEdit, "Whole plant");
    }, ports.get());
    EXPECT_EQ(tree.Project.GetDeviceName(), "Mill");
    EXPECT_EQ(tree.Project.GetCaption(), "Whole plant");
    Run(tree.F, 0, [&] {
        EXPECT_FALSE(Shows(Form.DevicePropsPanel));
        EXPECT_FALSE(Shows(Form.ProjectPanel));
    });
}

struct TNetNumCase {
    const char* Typed;
    bool Enter;        // Enter pressed before the dialog is closed
    int Closing;       // 0 Esc, 1 the close box, 2 the Close button
    // The tree starts with 5, so 5 here means that the typed text was refused. The test derives
    // the expected message from it, which is why no row types a 5.
    int32_t Stored;
};

class NetNumTest : public BlockPropsTest, public testing::WithParamInterface<TNetNumCase> {};

// Each way of closing has to check the field that still has the focus. 64 and 200 are stored as
// typed; 0, -3 and x leave the old number and bring up one message.
TEST_P(NetNumTest, OnlyANumberAboveZeroIsStoredHoweverTheDialogCloses) {
    const TNetNumCase& row = GetParam();
    TPropsTree tree;
    WhileShown(Form, [&] {
        Type(Form.NetNumEdit, row.Typed);
        if (row.Enter) QTest::keyClick(Form.NetNumEdit, Qt::Key_Return);
        if (row.Closing == 0) QTest::keyClick(Form.NetNumEdit, Qt::Key_Escape);
        if (row.Closing == 1) Form.close();
        if (row.Closing == 2) QTest::mouseClick(Form.OKButton, Qt::LeftButton);
    });
    Form.Execute(tree.Device, nullptr, 0, nullptr, nullptr);
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(tree.Device->GetNetNum(), row.Stored);
    std::vector<std::string> expected;
    if (row.Stored == 5)
        expected.push_back(std::string(row.Typed) + " is not a valid value for network number");
    // The whole list is compared, so a second box would fail too. That matters for "0" with Enter:
    // the text is refused on Enter and must not be refused again when Esc closes the dialog.
    EXPECT_EQ(Messages(), expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, NetNumTest,
                         testing::Values(TNetNumCase{"0", false, 0, 5},
                                         TNetNumCase{"-3", false, 0, 5},
                                         TNetNumCase{"x", false, 0, 5},
                                         TNetNumCase{"64", false, 0, 64},
                                         TNetNumCase{"200", false, 0, 200},
                                         TNetNumCase{"-3", false, 1, 5},
                                         TNetNumCase{"12", false, 1, 12},
                                         TNetNumCase{"0", true, 0, 5},
                                         TNetNumCase{"x", false, 2, 5},
                                         TNetNumCase{"7", true, 2, 7}),
                         [](const auto& info) {
                             // The name is built from all three inputs because -3 and x occur with
                             // more than one way of closing, and test names must be unique. The
                             // typed text is spelled out since a minus sign is not allowed in a
                             // name.
                             const TNetNumCase& row = info.param;
        const char* closing = row.Closing == 0   ? "_then_esc"
                              : row.Closing == 1 ? "_then_close_box"
                                                 : "_then_close_button";
        return "typed_" + SpelledName(row.Typed) + (row.Enter ? "_enter" : "") + closing;
                         });

// The enabled state of the details of one parameter. Rows: which block
// level, whether the parameter is on a device list, watched, a constant
// input, on the alarms, and the list order.
struct TEnableCase {
    const char* Name;
    const char* Par;
    // True leaves the function at device level. False changes its upper level to the project,
    // although the block stays where it is in the tree.
    bool F;
    bool ListFed;
    bool Watched;
    bool Const;
    // Set for the two rows with the output Q. On a list its Const box is open, off the lists it is
    // closed.
    bool NonVolatile;
    bool Alarms;
    // Moves the alarms from index 1 to 2, and with them the position of both signs in Lists.
    bool WebPanelFirst;
    const char* Controls;  // List, Speed, Units, Dot, Const, Value: + or -
    const char* Lists;     // the boxes in list order
};

// GoogleTest finds this by name and prints the row's name in its messages instead of the bytes of
// the struct.
void PrintTo(const TEnableCase& row, std::ostream* out) { *out << row.Name; }

class EnableTest : public BlockPropsTest, public testing::WithParamInterface<TEnableCase> {};

// Puts one parameter into the state the row describes, opens the parameters page and reads off
// which controls are open. The state is set on the model before the dialog opens, so the test
// covers showing a parameter and not clicking it there.
TEST_P(EnableTest, TheDetailsFollowTheParametersPlace) {
    const TEnableCase& row = GetParam();
    TPropsTree tree(row.WebPanelFirst);
    if (!row.F) tree.F->SetUnderLevel(blProject);
    TPars& par = P::Par(*tree.F, row.Par);
    if (row.ListFed) par.SetListName("HEAT");
    par.SetNonVolatile(row.NonVolatile);
    par.SetConst(row.Const);
    if (row.Watched) par.SetExtraListInc(0, true);
    int alarms = row.WebPanelFirst ? 2 : 1;
    if (row.Alarms) par.SetExtraListInc(alarms, true);
    Run(tree.F, 1, [&] {
        Select(row.Par);
        // A widget also counts as disabled when a parent is, so a control in a closed panel gives
        // a minus.
        auto sign = [](const QWidget* widget) { return widget->isEnabled() ? '+' : '-'; };
        std::string controls = {sign(Form.ListCombo), sign(Form.SpeedButton1),
                                sign(Form.UnitsEdit), sign(Form.DotEdit),
                                sign(Form.ParConstCheck), sign(Form.ParValueEdit)};
        // For an input off the lists this is "++--+-": a list can be chosen and the input made
        // constant, but units, precision and value are closed until it has a source. As a constant
        // it becomes "----++", with the value open and the list closed.
        EXPECT_EQ(controls, row.Controls);
        std::string lists;
        for (QCheckBox* box : Form.ExtraListChecks) lists += sign(box);
        // The order of the lists matters for the web panel. With the alarm ticked and alarms
        // first, the result is "-++++" and the panel's box is open. With the panel first it is
        // "--+++", and its box stays closed.
        EXPECT_EQ(lists, row.Lists);
        // Showing the parameter changes none of it: a box that cannot be
        // ticked shows what the parameter holds.
        EXPECT_EQ(par.IsInExtraList("_WATCH", tree.F->GetExtraLists(), nullptr), row.Watched);
        EXPECT_EQ(par.GetExtraListInc(alarms), row.Alarms);
        EXPECT_EQ(par.GetConst(), row.Const);
        // Outside a device level the boxes do not show the memberships, so their ticks are
        // compared for device-level rows alone. What the parameter holds is checked for both.
        if (row.F) {
            EXPECT_EQ(Form.ExtraListChecks[0]->isChecked(), row.Watched);
            EXPECT_EQ(Form.ExtraListChecks[size_t(alarms)]->isChecked(), row.Alarms);
        }
    });
}

// Lists in order Watch, Alarms, Web panel, Archive, Upper (Web panel and
// Alarms exchanged when the web panel comes first).
INSTANTIATE_TEST_SUITE_P(
    Rules, EnableTest,
    testing::Values(
        TEnableCase{"InputOnAList", "A", true, true, false, false, false, false, false, "++++-+",
                    "+++++"},
        TEnableCase{"InputOffTheLists", "A", true, false, false, false, false, false, false,
                    "++--+-", "-+-++"},
        TEnableCase{"ConstantInput", "A", true, false, false, true, false, false, false,
                    "----++", "----+"},
        TEnableCase{"WatchedInput", "A", true, true, true, false, false, false, false, "++++-+",
                    "+++++"},
        // The watch cannot be ticked off the device's lists, but it stays.
        TEnableCase{"WatchedOffTheLists", "A", true, false, true, false, false, false, false,
                    "++++-+", "-+-++"},
        TEnableCase{"ConstantInputOnAList", "A", true, true, false, true, false, false, false,
                    "--++-+", "----+"},
        // Outside a device level the memberships are not shown, so the watch
        // keeps units and value open.
        TEnableCase{"WatchedOutsideADevice", "A", false, true, true, false, false, false, false,
                    "--++-+", "----+"},
        TEnableCase{"NonVolatileOutputOnAList", "Q", true, true, false, false, true, false, false,
                    "+++++-", "+++++"},
        TEnableCase{"OutputOffTheLists", "Q", true, false, false, false, true, false, false,
                    "++----", "-+-++"},
        TEnableCase{"BoolOnAList", "B", true, true, false, false, false, false, false, "+++--+",
                    "+++-+"},
        TEnableCase{"StringTakesNoAlarm", "S", true, true, false, false, false, false, false,
                    "+++--+", "+-+-+"},
        TEnableCase{"AlarmsBeforeWebPanel", "A", true, false, false, false, false, true, false,
                    "++----", "-++++"},
        TEnableCase{"WebPanelBeforeAlarms", "A", true, false, false, false, false, true, true,
                    "++----", "--+++"}),
    NameFrom<&TEnableCase::Name>);

TEST_F(BlockPropsTest, ExtraListControlsInTwoColumns) {
    TPropsTree tree;
    Run(tree.F, 1, [&] {
        // The positions below are for this width: two columns 200 apart, each with a box of 160.
        // If the width changed, the numbers would have to change with it, so the test stops here
        // first.
        ASSERT_EQ(Form.ScrollBox->width(), 400);
        ASSERT_EQ(Form.ExtraListChecks.size(), 5u);
        // Boxes fill the rows from left to right, and rows are 50 apart. The fifth, index 4, opens
        // the third row at 14 + 2 * 50 = 114.
        const QPoint boxes[] = {{10, 14}, {210, 14}, {10, 64}, {210, 64}, {10, 114}};
        // A name field lies 15 below the top of its box, as in 14 + 15 = 29 for the first row.
        const int editTops[] = {29, 29, 79, 79, 129};
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(k);
            QCheckBox* box = Form.ExtraListChecks[k];
            QLineEdit* edit = Form.ExtraNameEdits[k];
            EXPECT_EQ(box->geometry().topLeft(), boxes[k]);
            EXPECT_EQ(box->width(), 160);
            EXPECT_EQ(edit->geometry().topLeft(), QPoint(boxes[k].x(), editTops[k]));
            EXPECT_EQ(edit->width(), 160);
            // Only the renaming lists show a name; the upper level's only
            // inside a group.
            EXPECT_EQ(edit->isVisibleTo(&Form), k == 1 || k == 3);
            EXPECT_EQ(box->isVisibleTo(&Form), k != 4);
        }
        EXPECT_EQ(Form.ExtraListChecks[1]->text(), "Alarms");
        // These are the NAMELENGTH values of the two lists, 12 for the alarms and 8 for the
        // archive.
        EXPECT_EQ(Form.ExtraNameEdits[1]->maxLength(), 12);
        EXPECT_EQ(Form.ExtraNameEdits[3]->maxLength(), 8);
    });
    // The controls go with the dialog.
    EXPECT_TRUE(Form.ExtraListChecks.empty());
}

TEST_F(BlockPropsTest, ValuesPrecisionAndNamesOfAParameter) {
    TPropsTree tree;
    // With a comma as the separator, 2.5 typed with a point is still accepted and comes back as
    // 2,5, both in the field and in the stored text.
    SetDecimalSeparator(',');
    // A constant input has its value field open without being on a list, which is what the rows
    // below need.
    for (const char* name : {"A", "B", "I", "T", "S"}) P::Par(*tree.F, name).SetConst(true);
    P::Par(*tree.F, "A").SetListName("HEAT");
    // A takes the other way to an open value field: on a list and not constant. That also opens
    // units and precision, which are typed into after the loop.
    P::Par(*tree.F, "A").SetConst(false);
    const struct {
        const char* Par;
        const char* Typed;
        const char* Shown;
        // Null where the text is accepted. The rows of one parameter build on each other: after
        // 2.5 the refused x must bring back 2,5.
        const char* Error;
    } values[] = {
        {"A", "2.5", "2,5", nullptr},   {"A", "x", "2,5", "x is not a valid value for FLOAT"},
        {"I", "-12", "-12", nullptr},   {"I", "1.5", "-12", "1.5 is not a valid value for INT"},
        {"T", "7:05", "07:05", nullptr}, {"T", "25:00", "07:05", "25:00 is not a valid value for TIME"},
        {"B", "TRUE", "TRUE", nullptr}, {"S", "any text", "any text", nullptr},
    };
    Run(tree.F, 1, [&] {
        for (const auto& row : values) {
            SCOPED_TRACE(std::string(row.Par) + " " + row.Typed);
            // Messages pile up over the whole run, so they are cleared to leave those of this row.
            User.Shown.clear();
            Select(row.Par);
            ASSERT_TRUE(Form.ParValueEdit->isEnabled());
            Enter(Form.ParValueEdit, row.Typed);
            // The field shows the stored value in its own form and not the typed text, so 7:05
            // becomes 07:05 and a refused 25:00 turns back into it.
            EXPECT_EQ(Form.ParValueEdit->text(), row.Shown);
            EXPECT_EQ(Messages(), row.Error ? std::vector<std::string>{row.Error}
                                            : std::vector<std::string>{});
        }
        Select("A");
        Enter(Form.DotEdit, "3");
        // The refused text leaves the precision at 3, which the field shows again.
        Enter(Form.DotEdit, "x");
        EXPECT_EQ(Form.DotEdit->text(), "3");
        Enter(Form.NameEdit, "Supply");
        // The label counts the characters of the name, six in "Supply".
        EXPECT_EQ(Form.LengthLabel->text(), "6");
        Enter(Form.UnitsEdit, "degC");
    });
    TPars& a = P::Par(*tree.F, "A");
    EXPECT_EQ(a.GetValueText(), "2,5");
    EXPECT_EQ(a.GetDot(), 3);
    EXPECT_EQ(a.GetParName(), "Supply");
    EXPECT_EQ(a.GetUnits(), "degC");
    EXPECT_EQ(P::Par(*tree.F, "S").GetStringValue(), "any text");
}

TEST_F(BlockPropsTest, ParametersMoveInTheChainWithTheirRows) {
    TPropsTree tree;
    // Joins the names along the chain in the model, so the order is checked apart from the rows of
    // the list. The names are single letters, which keeps the result readable.
    auto chain = [&] {
        std::string names;
        for (TPars* par = tree.F->GetPars(); par; par = ChainNext(par))
            names += par->GetParameterName();
        return names;
    };
    Run(tree.F, 1, [&] {
        Select("B");
        QTest::mouseClick(Form.UpBtn, Qt::LeftButton);
        // The first click made BAITSQ out of ABITSQ. B is now at the top, and this click must
        // change nothing.
        QTest::mouseClick(Form.UpBtn, Qt::LeftButton);
        EXPECT_EQ(chain(), "BAITSQ");
        EXPECT_EQ(Form.ParsList->currentItem()->text(0), "B");
        EXPECT_EQ(Form.ParsList->topLevelItem(1)->text(0), "A");
        Select("S");
        QTest::mouseClick(Form.DnBtn, Qt::LeftButton);
        // S has already changed places with Q and is last, so this click has nowhere to go either.
        QTest::mouseClick(Form.DnBtn, Qt::LeftButton);
        EXPECT_EQ(chain(), "BAITQS");
        // The selection stays with the moved parameter and not with the row number, so repeated
        // clicks keep moving the same one.
        EXPECT_EQ(Form.SelectedPar(), &P::Par(*tree.F, "S"));
        EXPECT_EQ(Form.ParsList->topLevelItem(4)->text(0), "Q");
    });
}

TEST_F(BlockPropsTest, ArrayCountsWithinTheirLimits) {
    TPropsTree tree;
    TMyList* in = tree.Device->GetParArrays();
    TMyList* out = ChainNext(in);
    // One answer for each question: the first change of IN is declined, the second accepted. The
    // later entries are refused before a question is asked and need no answer.
    User.Buttons = {mbNo, mbYes};
    Run(tree.Device, 2, [&] {
        ASSERT_EQ(Form.ArrsList->topLevelItemCount(), 2);
        ASSERT_EQ(Form.SelectedArray(), in);
        Enter(Form.ArrDimEdit, "5");  // No
        // Declining leaves the two elements in place, so typing the same 5 again is still a change
        // and asks again.
        EXPECT_EQ(in->GetParams().size(), 2u);
        Enter(Form.ArrDimEdit, "5");  // Yes
        EXPECT_EQ(Form.ArrDimEdit->text(), "5");
        // Text that is no number and a 0 below the minimum of 1 get different messages, and
        // neither reaches the question.
        Enter(Form.ArrDimEdit, "x");
        Enter(Form.ArrDimEdit, "0");
        Form.ArrsList->setCurrentItem(Form.ArrsList->topLevelItem(1));
        // OUT takes at most 4, so 5 is too big here although IN has just accepted it. The field
        // goes back to 2.
        Enter(Form.ArrDimEdit, "5");
        EXPECT_EQ(Form.ArrDimEdit->text(), "2");
        // The group's pins follow the count.
        EXPECT_EQ(Form.ComplexBlockParsView->topLevelItemCount(), 7);
    });
    EXPECT_EQ(in->GetParams().size(), 5u);
    // Elements are named from 1, so index 4 is IN[5].
    EXPECT_EQ(in->GetParams()[4]->GetParameterName(), "IN[5]");
    EXPECT_EQ(out->GetParams().size(), 2u);
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "Do you really want to change\nthe count of IN?",
                              "Do you really want to change\nthe count of IN?",
                              "x is not a valid value for array dimension",
                              "array dimension is too small",
                              "array dimension is too big"}));
}

TEST_F(BlockPropsTest, ParameterListsFromTheParametersPage) {
    TPropsTree tree;
    TPars& a = P::Par(*tree.F, "A");
    // The first name has 20 characters and is cut to 16, ending in P. The second is already taken
    // by the list of the tree.
    User.Inputs = {"ABCDEFGHIJKLMNOPQRST", "HEAT"};
    Run(tree.F, 1, [&] {
        Select("A");
        QTest::mouseClick(Form.SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(Form.ListCombo->currentText(), "ABCDEFGHIJKLMNOP");
        // The list takes the parameter's name as its entry name.
        EXPECT_EQ(Form.NameEdit->text(), "A");
        QTest::mouseClick(Form.SpeedButton1, Qt::LeftButton);
        // The refused name changes nothing: the parameter stays on the list made before.
        EXPECT_EQ(Messages(), (std::vector<std::string>{"List already exists\n'HEAT'"}));
        EXPECT_EQ(a.GetListName(), "ABCDEFGHIJKLMNOP");
        Form.ListCombo->setCurrentIndex(0);
        // Setting the index from code does not send activated, which Qt keeps for a choice made by
        // the user. The test sends it itself, as the dialog acts on that signal.
        emit Form.ListCombo->activated(0);
        // The first entry of the combo box stands for no list, and choosing it takes the parameter
        // off its list.
        EXPECT_EQ(a.GetListName(), "");
        Form.ListCombo->setCurrentIndex(1);
        emit Form.ListCombo->activated(1);
    });
    EXPECT_EQ(a.GetListName(), "HEAT");
    EXPECT_EQ(a.GetParName(), "A");
    // The new list stays in the device after its parameter has left it, behind HEAT.
    ASSERT_EQ(ChainCount(tree.Device->GetParLists()), 2);
    EXPECT_EQ(ChainNext(tree.Device->GetParLists())->GetListName(), "ABCDEFGHIJKLMNOP");
}

TEST_F(BlockPropsTest, AListRenamedAndRemovedThroughTheWholeTree) {
    TPropsTree tree;
    P::AddList(*tree.Device, "COOL");
    // HEAT gets an entry from F, directly in the device, and one from G, a level further down in
    // the group. A rename that looked only at the device's own children would miss the second.
    TPars& a = P::Enter(P::Par(*tree.F, "A"), "HEAT", "a");
    TPars& g = P::Enter(P::Par(*tree.G, "B"), "HEAT", "g");
    TPars& cool = P::Enter(P::Par(*tree.G, "A"), "COOL", "c");
    // The two refusals, then the removal.
    User.Buttons = {mbOK, mbOK, mbYes};
    Run(tree.Device, 3, [&] {
        ASSERT_EQ(Form.ListList->topLevelItemCount(), 2);
        // COOL is the device's other list, so this name is refused, as is the empty one after it.
        // The field then shows HEAT again.
        Enter(Form.ListNameEdit, "COOL");
        Enter(Form.ListNameEdit, "");
        EXPECT_EQ(Form.ListNameEdit->text(), "HEAT");
        Enter(Form.ListNameEdit, "WARM");
        EXPECT_EQ(Form.ListList->topLevelItem(0)->text(0), "WARM");
        // Row 1 is COOL, which makes it the list that the key below removes. The rename did not
        // change the order of the rows.
        Form.ListList->setCurrentItem(Form.ListList->topLevelItem(1));
        // Ctrl+A belongs to nothing; Ctrl+R removes the list.
        QTest::keyClick(Form.ListNameEdit, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(Form.ListList->topLevelItemCount(), 2);
        EXPECT_TRUE(Form.ListNameEdit->selectedText().isEmpty());
        QTest::keyClick(Form.ListNameEdit, Qt::Key_R, Qt::ControlModifier);
        EXPECT_EQ(Form.ListList->topLevelItemCount(), 1);
        QTest::mouseClick(Form.AddListButton, Qt::LeftButton);
        // The added list gets a name of its own and becomes the selected one, so the field shows
        // LIST1 at once.
        EXPECT_EQ(Form.ListNameEdit->text(), "LIST1");
    });
    EXPECT_EQ(Messages(), (std::vector<std::string>{"List already exists\n'COOL'",
                                                    "List name should not be empty",
                                                    "Do you really want to remove list\nCOOL?"}));
    EXPECT_EQ(a.GetListName(), "WARM");
    EXPECT_EQ(g.GetListName(), "WARM");
    // Parameters of a removed list are taken off it and keep no name of a list that is gone. Those
    // of a renamed list follow the new name.
    EXPECT_EQ(cool.GetListName(), "");
    std::vector<std::string> lists;
    for (TParList* list = tree.Device->GetParLists(); list; list = ChainNext(list))
        lists.push_back(list->GetListName());
    EXPECT_EQ(lists, (std::vector<std::string>{"WARM", "LIST1"}));
}

TEST_F(BlockPropsTest, UpperLevelNamesAreGivenAndRefused) {
    TPropsTree tree;
    TPars& a = P::Par(*tree.G, "A");
    TPars& b = P::Par(*tree.G, "B");
    // A name of its own does not expose the parameter on the group. After the tick the field must
    // still be empty and not offer "pump".
    a.SetParName("pump");
    // B is exposed as "flow" before the dialog opens, which makes that name taken in the group
    // when A asks for it.
    tree.Group->AddParProp(&b)->SetName("flow");
    Run(tree.G, 1, [&] {
        Select("A");
        QCheckBox* box = Form.ExtraListChecks[4];
        QLineEdit* edit = Form.ExtraNameEdits[4];
        ASSERT_TRUE(box->isVisibleTo(&Form));
        // The box takes its text from the caption and comment of the group around G, not from
        // "Upper" in the description.
        EXPECT_EQ(box->text(), "Group - pumps");
        EXPECT_FALSE(box->isChecked());
        // The click goes to the tick mark at the left end. The box is wider than its text may be,
        // and a click in the empty part would not tick it.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        ASSERT_TRUE(box->isChecked());
        // Ticked, the parameter is not yet exposed: the user names it.
        EXPECT_EQ(edit->text(), "");
        EXPECT_TRUE(edit->isEnabled());
        EXPECT_EQ(tree.Group->FindPropByParameter(&a), nullptr);
        Enter(edit, "");
        EXPECT_EQ(edit->text(), "");
        // B already has this name in the group, so it is refused like the empty one and A stays
        // unexposed.
        Enter(edit, "flow");
        EXPECT_EQ(edit->text(), "");
        EXPECT_EQ(tree.Group->FindPropByParameter(&a), nullptr);
        Enter(edit, "feed");
        // The same box and field now show B, so the pointers taken above stay good while the
        // selection changes.
        Select("B");
        EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(edit->text(), "flow");
    });
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Parameter should have a name",
                                                    "Parameter flow\nalready exists in Group - pumps"}));
    TBlockProp* property = tree.Group->FindPropByParameter(&a);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->GetName(), "feed");
}

// Every page of the dialog, for a device and for a function, shows its
// texts whole in each shipped language; the pictures are saved for a person
// to look at.
TEST_F(BlockPropsTest, EveryPageFitsItsTextsInEveryLanguage) {
    for (const char* language : {"english", "russian"}) {
        SCOPED_TRACE(language);
        // Loaded before the dialog is opened, so its texts are set in this language. The fixture's
        // destructor clears it, also when an assertion ends the test early.
        ASSERT_TRUE(I18N.Load((StagedProgramFolder() + "/CONFIG/" + language + ".xml").c_str()));
        TPropsTree tree;
        for (TAlgoBlock* block : {tree.Device, tree.F}) {
            const std::string kind = block == tree.Device ? "device" : "function";
            Run(block, 0, [&] {
                for (int page = 0; page < Form.PageControl->count(); ++page) {
                    // Which tabs are visible depends on the block, so the device and the function
                    // go through different pages.
                    if (!Form.PageControl->isTabVisible(page)) continue;
                    Form.PageControl->setCurrentIndex(page);
                    // Lets the layout and painting of the new page finish before it is pictured
                    // and its texts are measured.
                    QCoreApplication::processEvents();
                    SavePicture(&Form, "props-" + kind + "-" + std::to_string(page) + "-" +
                                           language + ".png");
                    // Each cut text is a failure of its own that does not stop the test, so one
                    // run names them all and still saves the remaining pictures.
                    for (const std::string& cut : TextsCut(&Form))
                        ADD_FAILURE() << kind << " page " << page << ": " << cut;
                }
            });
        }
    }
}

}  // namespace
