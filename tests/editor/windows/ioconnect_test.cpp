// The I/O connection dialogs driven through their Execute as the user
// drives them.
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include "editor/windows/ioconnectform.h"
#include "editor/windows/ioform.h"
#include "editor/windows/qttext.h"
#include "model/algoblock.h"
#include "model/devicetable.h"
#include "model/messagelist.h"
#include "model/mylist.h"
#include "model/pars.h"
#include "model/projectexport.h"
#include "model/terminal.h"
#include "tests/editor/windows/dialogsteps.h"
#include "tests/model/blockfixture.h"
#include "tests/model/projecttree.h"
#include "tests/support/runprogram.h"
#include "tests/support/scripteduser.h"

namespace {

using P = TProjectTree;

// A device with inputs IN[1..3], outputs OUT[1..2] and the terminals DI1,
// DI2 (IN), a terminal of no array, and DO1 (OUT).
const char* const kModuleText =
    "CAPTION = \"Module\"; FUNCTION = \"IOM\"; LEVEL = DEVICE; UNDERLEVEL = PROJECT;\n"
    "CONTAINER = TRUE; LIST = TRUE;\n"
    "ARRAY = IN{ IO = INPUT; TYPE = BOOL; DIM = 3; }\n"
    "ARRAY = OUT{ IO = OUTPUT; TYPE = BOOL; DIM = 2; }\n"
    "TERMINAL = 0{ NAME = \"DI1\"; ARRAY = \"IN\"; }\n"
    "TERMINAL = 1{ NAME = \"DI2\"; ARRAY = \"IN\"; }\n"
    "TERMINAL = 2{ NAME = \"XX\"; ARRAY = \"GONE\"; }\n"
    "TERMINAL = 3{ NAME = \"DO1\"; ARRAY = \"OUT\"; }\n";

// Holds a project with one device built from kModuleText, in a temporary folder of its own. The
// tests bind terminals to array elements directly or through a dialog, then read the bindings back
// from the terminals. As with the other dialogs, the steps given to WhileShown run inside the
// following Execute and must end by closing the form.
class IOConnectTest : public testing::Test {
  protected:
    IOConnectTest() : Item(MakeItem(kModuleText)) {
        Project.SetFunctionName("MAIN");
        Project.SetContainer(true);
        Project.SetProjectDir(Temp.Path());
        Device = Project.AddChild(Item.get(), true);
        Device->SetDeviceName("Module");
        Device->SetFileName(Temp / "Module.ab");
        // Arrays and terminals are chained in the order of the module text, so the pointers below
        // depend on that order.
        In = Device->GetParArrays();
        Out = ChainNext(In);
        DI1 = Device->GetTerminals();
        DI2 = ChainNext(DI1);
        // Two steps from DI2, to pass over XX, the terminal whose array does not exist.
        DO1 = ChainNext(ChainNext(DI2));
    }
    // The index counts from 0 while the dialogs show elements from 1: InAt(1) is IN[2].
    TPars* InAt(int k) { return In->GetParams()[k]; }
    TPars* OutAt(int k) { return Out->GetParams()[k]; }
    static QStringList Texts(const QComboBox* combo) {
        QStringList texts;
        for (int k = 0; k < combo->count(); ++k) texts << combo->itemText(k);
        return texts;
    }
    // The user picks an entry from the row's list.
    static void Choose(QComboBox* combo, int index) {
        // Setting the index from code does not emit activated, which Qt keeps for the user's own
        // choice, so the signal is sent by hand afterwards.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    TTempFolder Temp;
    TScriptedUser User;
    // Declared ahead of Project and so destroyed after it, because the device in the project was
    // made from this function.
    std::unique_ptr<TLibFunction> Item;
    TAlgoBlock Project{nullptr, nullptr, false};
    // This and the pointers below lead into the project's tree and are not released by the
    // fixture.
    TAlgoBlock* Device;
    TMyList* In;
    TMyList* Out;
    TTerminal* DI1;
    TTerminal* DI2;
    TTerminal* DO1;
};

TEST_F(IOConnectTest, RowsPerColumnOfferTheUnconnectedElements) {
    InAt(1)->SetComment("pump");
    ASSERT_TRUE(DI1->SetParameter(InAt(1)));
    // An element with a line or with a link is not offered.
    TPars source(nullptr, 0, 0);
    // The line takes IN[3] and the link takes IN[1] and OUT[1], which leaves IN[2] and OUT[2] to
    // be offered.
    P::Connect(source, *InAt(2));
    P::Link(*OutAt(0), *InAt(0));
    TIOConnectForm& form = IOConnectForm();
    WhileShown(form, [&] {
        EXPECT_EQ(form.windowTitle(), "I/O Connections");
        // The sizes are asserted because the steps below index into these lists. XX gets no row in
        // either column.
        ASSERT_EQ(form.Inputs.Combos.size(), 2u);
        ASSERT_EQ(form.Outputs.Combos.size(), 1u);
        EXPECT_EQ(form.Inputs.Terminals, (std::vector<TTerminal*>{DI1, DI2}));
        EXPECT_EQ(form.Outputs.Terminals, (std::vector<TTerminal*>{DO1}));
        QComboBox* first = form.Inputs.Combos[0];
        // The height depends on the style, so positions are worked out from it. The second row
        // starts at 10 + h + 10; with a height of 24 that is 44.
        int h = first->height();
        EXPECT_EQ(first->geometry(), QRect(80, 10, 185, h));
        EXPECT_EQ(form.Inputs.Combos[1]->geometry(), QRect(80, h + 20, 185, h));
        EXPECT_EQ(form.Outputs.Combos[0]->geometry(), QRect(80, 10, 185, h));
        EXPECT_EQ(form.Inputs.Labels[1]->text(), "DI2");
        EXPECT_EQ(form.Inputs.Labels[1]->geometry().topLeft(), QPoint(20, h + 20));
        EXPECT_EQ(form.Inputs.Labels[1]->width(), 40);
        EXPECT_EQ(Texts(first), (QStringList{"-NONE-", "IN[2] - pump"}));
        // DI1's own element stays in the list and is the one selected, although it is already
        // bound.
        EXPECT_EQ(first->currentText(), "IN[2] - pump");
        EXPECT_EQ(form.Inputs.Combos[1]->currentText(), "-NONE-");
        EXPECT_EQ(Texts(form.Outputs.Combos[0]), (QStringList{"-NONE-", "OUT[2] - "}));
        QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    });
    EXPECT_FALSE(form.Execute(Device, nullptr));
    // The rows are gone once Execute returns, so they can be examined only while the form is
    // shown.
    EXPECT_TRUE(form.Inputs.Combos.empty());
    // The source is a local that goes away before the fixture's device, so the line between them
    // is removed first.
    InAt(2)->FreeLine();
}

TEST_F(IOConnectTest, AnElementShownTwiceIsRefusedAndTheRowRestored) {
    ASSERT_TRUE(DI1->SetParameter(InAt(0)));
    ASSERT_TRUE(DI2->SetParameter(InAt(1)));
    TIOConnectForm& form = IOConnectForm();
    WhileShown(form, [&] {
        QComboBox* second = form.Inputs.Combos[1];
        // With every input free of lines and links, "-NONE-" is entry 0 and the entry index equals
        // the element number.
        Choose(second, 1);  // IN[1], which DI1 shows
        ASSERT_EQ(User.Shown.size(), 1u);
        EXPECT_EQ(User.Shown[0].Text, "The pin has already been connected 'IN[1]'");
        EXPECT_EQ(User.Shown[0].Type, TMsgDlgType::mtError);
        EXPECT_EQ(second->currentText(), "IN[2] - ");
        // A free element is taken; "-NONE-" is never a duplicate.
        Choose(second, 3);
        // Both rows now go to "-NONE-" in turn, and the message count below stays at one.
        Choose(form.Inputs.Combos[0], 0);
        Choose(second, 0);
        EXPECT_EQ(User.Shown.size(), 1u);
        Choose(second, 3);
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
    });
    EXPECT_TRUE(form.Execute(Device, nullptr));
    EXPECT_EQ(DI1->GetParameter(), nullptr);
    EXPECT_EQ(DI2->GetParameter(), InAt(2));
}

TEST_F(IOConnectTest, ApplyStaysAfterCancelAndAnUnlistedBindingStays) {
    // DO1 is bound to an element that has since been given a link: its row
    // has no choice, and applying leaves the binding alone.
    ASSERT_TRUE(DO1->SetParameter(OutAt(0)));
    // The link also takes IN[3] out of the input lists, leaving "-NONE-", IN[1] and IN[2].
    P::Link(*OutAt(0), *InAt(2));
    TIOConnectForm& form = IOConnectForm();
    WhileShown(form, [&] {
        // No selection at all, which differs from entry 0: "-NONE-" would clear the binding when
        // applied.
        EXPECT_EQ(form.Outputs.Combos[0]->currentIndex(), -1);
        Choose(form.Inputs.Combos[0], 2);
        QTest::mouseClick(form.ApplyBtn, Qt::LeftButton);
        // Checked while the form is still open, so the binding was stored by Apply and not on
        // closing.
        EXPECT_EQ(DI1->GetParameter(), InAt(1));
        // Chosen after Apply and then cancelled, so DI2 must end up unbound.
        Choose(form.Inputs.Combos[1], 1);
        QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    });
    EXPECT_FALSE(form.Execute(Device, nullptr));
    EXPECT_EQ(DI1->GetParameter(), InAt(1));
    EXPECT_EQ(DI2->GetParameter(), nullptr);
    EXPECT_EQ(DO1->GetParameter(), OutAt(0));
}

TEST_F(IOConnectTest, TheExportNumbersTheBindingsByTerminal) {
    TIOConnectForm& form = IOConnectForm();
    WhileShown(form, [&] {
        // The choices are crossed so that terminal order and element order differ, and a mix-up of
        // the two would show in the export.
        Choose(form.Inputs.Combos[0], 2);  // DI1 = IN[2]
        Choose(form.Inputs.Combos[1], 1);  // DI2 = IN[1]
        QTest::keyClick(form.OKButton, Qt::Key_Space);
    });
    ASSERT_TRUE(form.Execute(Device, nullptr));
    TMessageList messages;
    TDeviceTable devices;
    std::string error;
    ASSERT_TRUE(WriteCompilationExport(Project, emCompilation, Temp / "X0.des",
                                       {messages, devices}, &error))
        << error;
    std::string text = ReadWholeFile(Temp / "X0.des");
    // The identities of IN[1] to IN[3], in the order the elements are written.
    std::vector<std::string> in;
    // Captures the number of each element named IN; those of OUT do not match. The expression is a
    // named variable because the iterators refer to it throughout the loop.
    std::regex element(R"(<P>\s*<I>(\d+)</I>\s*<N>IN</N>)");
    for (auto at = std::sregex_iterator(text.begin(), text.end(), element);
         at != std::sregex_iterator(); ++at)
        in.push_back((*at)[1]);
    ASSERT_EQ(in.size(), 3u) << text;
    std::vector<std::string> bindings;
    // A dot would stop at a line break, hence the class that matches any character. The lazy
    // repeat ends each match at the nearest closing tag.
    std::regex binding(R"(<E>([\s\S]*?)</E>)");
    for (auto at = std::sregex_iterator(text.begin(), text.end(), binding);
         at != std::sregex_iterator(); ++at) {
        // White space is removed so that indentation in the export does not affect the comparison.
        std::string inner = std::regex_replace((*at)[1].str(), std::regex("\\s"), "");
        bindings.push_back(inner);
    }
    // DI1 is terminal 0 and holds IN[2], whose identity is in[1]; DI2 is terminal 1 and holds
    // IN[1], in[0]. The unbound DO1 adds no entry.
    EXPECT_EQ(bindings, (std::vector<std::string>{"<L>IN</L><D>0</D><P>" + in[1] + "</P>",
                                                  "<L>IN</L><D>1</D><P>" + in[0] + "</P>"}))
        << text;
}

TEST_F(IOConnectTest, TheIOFormOffersTheFreeTerminalsOfTheParametersArray) {
    // DI1 is bound to IN[2]; DO1 belongs to another array.
    ASSERT_TRUE(DI1->SetParameter(InAt(1)));
    TIOForm& form = IOForm();
    // The rows build on each other: a cancelled choice keeps the binding left by the row before.
    // DI2 is bound in the second row, survives the cancelled "NONE" and is freed only by the last.
    const struct {
        const char* Pick;
        bool Ok;
        TTerminal* Bound;  // IN[1]'s terminal afterwards
    } rows[] = {
        {"DI2", false, nullptr},
        {"DI2", true, DI2},
        {"NONE", false, DI2},
        {"DI2", true, DI2},
        {"NONE", true, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.Pick) + (row.Ok ? " OK" : " Cancel"));
        // Read before the form is shown, as it decides which button must start out checked: "NONE"
        // at 0 or DI2 at 1.
        TTerminal* before = Device->FindTerminalOfPar(InAt(0));
        WhileShown(form, [&] {
            QStringList captions;
            for (QRadioButton* item : form.Items) captions << item->text();
            // DI2 is offered even while bound to IN[1], since that is the parameter being edited.
            EXPECT_EQ(captions, (QStringList{"NONE", "DI2"}));
            EXPECT_TRUE(form.Items[before ? 1 : 0]->isChecked());
            EXPECT_EQ(form.IOLabel->text(), "IN[1] - ");
            for (QRadioButton* item : form.Items)
                if (item->text() == row.Pick)
                    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
            QTest::mouseClick(row.Ok ? form.OKButton : form.CancelButton, Qt::LeftButton);
        });
        EXPECT_EQ(form.Execute(Device, InAt(0), nullptr), row.Ok);
        EXPECT_EQ(Device->FindTerminalOfPar(InAt(0)), row.Bound);
        EXPECT_EQ(DI1->GetParameter(), InAt(1));
    }
}

}  // namespace
