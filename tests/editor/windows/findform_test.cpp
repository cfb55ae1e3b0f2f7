#include "editor/windows/findform.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include "model/extralist.h"
#include "model/parlist.h"
#include "tests/editor/windows/toolsfixture.h"
#include "tests/support/testname.h"

namespace {

using P = TProjectTree;

std::vector<std::string> Items(const QComboBox& box) {
    std::vector<std::string> items;
    for (int i = 0; i < box.count(); ++i) items.push_back(box.itemText(i).toStdString());
    return items;
}

class FindForm : public TToolsTest {
  protected:
    // Dev3 "Dev1" with a list L1: "temp" on the device itself, "TempIn" on
    // L1 deep in a group, and a watch entry "xTEMPx" on a block after the
    // group; Dev5 holds "Temperature" on no list.
    FindForm()
        : Dev(AddDevice(3, "Dev1")),
          Other(AddDevice(5, "Dev5")),
          Group(Tree->AddContainer(Dev)),
          Inner(Tree->AddFunction(Group)),
          Last(Tree->AddFunction(Dev)) {
        P::AddList(Dev, "L1");
        P::Enter(P::Par(Dev, "S"), "", "temp");
        P::Enter(P::Par(Inner, "A"), "L1", "TempIn");
        P::Join(P::Par(Last, "Q"), xWatch, "xTEMPx");
        P::Par(Last, "Q").SetParName("flow");
        P::Enter(P::Par(Other, "S"), "", "Temperature");
        Form().Execute(&Tree->Project());
    }

    static TFindForm& Form() { return ::FindForm(); }

    // Presses Find Next with text; the block shown, or nullptr.
    TOneDirect* Press(const std::string& text) {
        Form().TextEdit->setText(QString::fromStdString(text));
        size_t before = Main->Found.size();
        Form().FindButton->click();
        return Main->Found.size() > before ? Main->Found.back() : nullptr;
    }
    void ChooseList(const std::string& caption) {
        int index = Form().ListCombo->findText(QString::fromStdString(caption));
        ASSERT_GE(index, 0) << caption;
        Form().ListCombo->setCurrentIndex(index);
        emit Form().ListCombo->activated(index);
    }
    void ChooseDevice(int index) {
        Form().DeviceCombo->setCurrentIndex(index);
        emit Form().DeviceCombo->activated(index);
    }

    TAlgoBlock& Dev;
    TAlgoBlock& Other;
    TAlgoBlock& Group;
    TAlgoBlock& Inner;
    TAlgoBlock& Last;
};

TEST_F(FindForm, OffersTheDevicesAndTheirLists) {
    EXPECT_EQ(Items(*Form().DeviceCombo),
              (std::vector<std::string>{"3  Dev1", "5  Dev5", "--ANY--"}));
    EXPECT_EQ(Form().GetDeviceItems().back(), &Tree->Project());
    // Parameter lists by name, extra lists by comment, never the upper level.
    EXPECT_EQ(Items(*Form().ListCombo),
              (std::vector<std::string>{"L1", "Watch list", "Web panel", "Alarms", "Archive",
                                        "--ANY--"}));
    EXPECT_EQ(Form().windowTitle().toStdString(), "Find");
    EXPECT_EQ(Form().FindButton->text().toStdString(), "Find Next");

    ChooseDevice(2);
    EXPECT_EQ(Items(*Form().ListCombo), std::vector<std::string>{"--ANY--"});
    EXPECT_EQ(Press("temperature"), &Other);
}

TEST(FindFormText, MatchesWholeOrPartOfTheName) {
    const struct {
        const char* Name;
        const char* Text;
        bool MatchCase;
        bool Whole;
        bool Matches;
    } rows[] = {
        {"TempIn", "temp", false, false, true},
        {"TempIn", "temp", true, false, false},
        {"TempIn", "Temp", true, false, true},
        {"xTEMPx", "emp", false, false, true},
        {"xTEMPx", "emp", true, false, false},
        {"TempIn", "TEMP", false, true, false},
        {"temp", "TEMP", false, true, true},
        {"temp", "TEMP", true, true, false},
        // Letter case of the machine's code page, not only of ASCII.
        {"\xf2\xe5\xec\xef", "\xd2\xc5\xcc\xcf", false, true, true},
        {"\xf2\xe5\xec\xef", "\xd2\xc5\xcc\xcf", true, true, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TFindForm::TextMatches(row.Name, row.Text, row.MatchCase, row.Whole), row.Matches)
            << row.Name << " / " << row.Text << " case " << row.MatchCase << " whole " << row.Whole;
}

TEST_F(FindForm, ShowsEachBlockInTurnAndWraps) {
    // The device's first list is chosen at first.
    EXPECT_EQ(Press("TEMP"), &Inner);
    ChooseList("--ANY--");
    const std::vector<TOneDirect*> expected{&Dev, &Inner, &Last, &Dev};
    std::vector<TOneDirect*> shown;
    for (size_t i = 0; i < expected.size(); ++i) shown.push_back(Press("TEMP"));
    EXPECT_EQ(shown, expected);
    // The whole project, a block before its children.
    ChooseDevice(2);
    shown.clear();
    for (size_t i = 0; i < 5; ++i) shown.push_back(Press("TEMP"));
    EXPECT_EQ(shown, (std::vector<TOneDirect*>{&Dev, &Inner, &Last, &Other, &Dev}));
    EXPECT_TRUE(User.Shown.empty());
}

TEST_F(FindForm, ListsNarrowTheSearch) {
    ChooseList("L1");
    EXPECT_EQ(Press("temp"), &Inner);
    EXPECT_EQ(Press("temp"), &Inner);
    // The watch list names its members by their own names there.
    ChooseList("Watch list");
    EXPECT_EQ(Press("temp"), &Last);
    EXPECT_EQ(Press("flow"), nullptr);
    ChooseList("--ANY--");
    EXPECT_EQ(Press("flow"), &Last);
}

TEST_F(FindForm, NothingFoundIsToldEachTime) {
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Press("nothing"), nullptr);
        ASSERT_EQ(User.Shown.size(), size_t(i + 1));
        EXPECT_EQ(User.Shown.back().Text, "The text you entered was not found");
        EXPECT_EQ(User.Shown.back().Type, TMsgDlgType::mtInformation);
    }
}

TEST_F(FindForm, ChangesStartTheSearchAgain) {
    // After each change the next press shows the first block again; a box
    // is clicked twice so that only the click itself is looked at.
    const std::function<void()> changes[] = {
        [this] { ChooseList("--ANY--"); },
        [] {
            Form().CaseCheckBox->click();
            Form().CaseCheckBox->click();
        },
        [] {
            Form().WholeWordsBox->click();
            Form().WholeWordsBox->click();
        },
        [this] { ChooseDevice(2); },
        [this] { Press("tem"); },
    };
    ChooseDevice(2);
    EXPECT_EQ(Press("temp"), &Dev);
    int step = 0;
    for (const auto& change : changes) {
        EXPECT_EQ(Press("temp"), &Inner) << "step " << step;
        change();
        EXPECT_EQ(Press("temp"), &Dev) << "step " << step;
        ++step;
    }
}

TEST_F(FindForm, DeleteIsInertWhileTheWindowIsOpen) {
    EXPECT_TRUE(Form().isVisible());
    EXPECT_FALSE(Main->DeleteItem->isEnabled());
    Form().CancelButton->click();
    EXPECT_FALSE(Form().isVisible());
    EXPECT_TRUE(Main->DeleteItem->isEnabled());
}

TEST_F(FindForm, AFreedBlockIsNeverShown) {
    ChooseList("--ANY--");
    EXPECT_EQ(Press("temp"), &Dev);
    ASSERT_EQ(Form().GetResults().size(), 3u);
    ASSERT_TRUE(Dev.DeleteChild(&Group));
    EXPECT_TRUE(Form().GetResults().empty());
    EXPECT_EQ(Press("temp"), &Dev);
    EXPECT_EQ(Press("temp"), &Last);

    // A freed device leaves the device list; its lists go with it.
    ASSERT_TRUE(Tree->Project().DeleteChild(&Dev));
    EXPECT_EQ(Items(*Form().DeviceCombo), (std::vector<std::string>{"5  Dev5", "--ANY--"}));
    EXPECT_EQ(Form().GetDeviceItems().front(), &Other);
    EXPECT_EQ(Form().ListCombo->itemText(0).toStdString(), "Watch list");
    ChooseList("--ANY--");
    EXPECT_EQ(Press("temp"), &Other);
}

// A list of the project freed and Find Next pressed in one turn of the
// event loop, before the window's own refresh of the change has run: the
// press searches the project as it is now, not the lists and results the
// window held before.
struct TFreedList {
    const char* Name;
    // The list chosen before the change (by its caption), and the list
    // freed, by its name and its caption.
    const char* Chosen;
    const char* Freed;
    const char* FreedCaption;
    // Presses of Find Next before the change.
    int Presses;
    // Whether the press right after the change shows the device (else
    // nothing is found, as a chosen list that is gone holds nothing), and
    // the list chosen then ("" for none).
    bool Found;
    const char* ChosenAfter;
};

void PrintTo(const TFreedList& row, std::ostream* out) { *out << row.Name; }

class FindNextInTheSameTurn : public FindForm, public testing::WithParamInterface<TFreedList> {
  protected:
    // The alarm list holds "TempAlarm" on the inner block.
    FindNextInTheSameTurn() { P::Join(P::Par(Inner, "B"), xAlarms, "TempAlarm"); }

    // Frees the device's list of that name: a parameter list out of the
    // device, an extra list out of the project's chain.
    void Free(const std::string& name) {
        for (TParList* list = Dev.GetParLists(); list; list = ChainNext(list)) {
            if (list->GetListName() != name) continue;
            ASSERT_TRUE(list->Delete(Dev.ParLists()));
            return;
        }
        TExtraList* head = Dev.GetExtraLists();
        for (TExtraList* list = head; list; list = ChainNext(list)) {
            if (list->GetListName() != name) continue;
            ASSERT_NE(list, head) << "the test frees no head of the chain";
            ASSERT_TRUE(ChainRemove(list, head));
            return;
        }
        FAIL() << "no list " << name;
    }
};

TEST_P(FindNextInTheSameTurn, SearchesTheProjectAsItIs) {
    const TFreedList& row = GetParam();
    ChooseList(row.Chosen);
    for (int i = 0; i < row.Presses; ++i) ASSERT_NE(Press("temp"), nullptr) << "press " << i;
    ASSERT_FALSE(Form().GetResults().empty());
    User.Shown.clear();

    // No event runs between the change and the press: the window's
    // refresh of the change still waits for the event loop.
    ASSERT_NO_FATAL_FAILURE(Free(row.Freed));
    TOneDirect* shown = Press("temp");
    EXPECT_EQ(shown, row.Found ? &Dev : nullptr);
    EXPECT_EQ(User.Shown.size(), row.Found ? 0u : 1u);
    EXPECT_EQ(Form().ListCombo->currentText().toStdString(), row.ChosenAfter);

    // Once the change's own refresh has run, the window offers what is
    // left, and searches it.
    QCoreApplication::processEvents();
    EXPECT_EQ(Form().ListCombo->findText(row.FreedCaption), -1);
    EXPECT_EQ(Form().ListCombo->currentText().toStdString(), row.ChosenAfter);
    EXPECT_EQ(Press("temp"), row.Found ? &Inner : nullptr);
}

// The list L1 holds "TempIn" on the inner block; with no list chosen the
// search finds the device ("temp"), the inner block and the last one.
const TFreedList FreedLists[] = {
    {"ChosenList", "L1", "L1", "L1", 1, false, ""},
    {"ChosenExtraList", "Alarms", "_ALARMS", "Alarms", 1, false, ""},
    // The results start anew: the device comes first again.
    {"ListNotChosen", "--ANY--", "L1", "L1", 2, true, "--ANY--"},
};

INSTANTIATE_TEST_SUITE_P(FreedLists, FindNextInTheSameTurn, testing::ValuesIn(FreedLists),
                         NameFrom<&TFreedList::Name>);

TEST_F(FindForm, TheProjectClosingEmptiesTheWindow) {
    Press("temp");
    Tree.reset();
    EXPECT_TRUE(Form().GetResults().empty());
    EXPECT_EQ(Items(*Form().DeviceCombo), std::vector<std::string>{"--ANY--"});
    EXPECT_EQ(Press("temp"), nullptr);
}

TEST_F(FindForm, TheMenuItemOpensTheWindowOnlyForAnOpenProject) {
    Form().close();
    Main->FindItem->trigger();
    EXPECT_FALSE(Form().isVisible());
    Main->HoldProject(&Tree->Project());
    Main->FindItem->trigger();
    Main->HoldProject(nullptr);
    EXPECT_TRUE(Form().isVisible());
    EXPECT_NE(Press("temp"), nullptr);
}

}  // namespace
