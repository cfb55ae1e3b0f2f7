// dravex's engine link against a scripted engine: what it writes, how it
// reads what comes back, and how it ends when the engine falls silent or
// goes away.
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "tests/simulator/simu/fakeengine.h"
#include "tests/simulator/simu/modeltext.h"
#include "tests/support/runprogram.h"

using namespace simu;
using namespace std::chrono_literals;

namespace {

// Plays scripted conversations through a TSimu and checks both directions: the request text that
// reaches the engine, and the values, failures and end state the caller sees. Except for the token
// test and the last one, which need no engine, the tests build a TSession from a list of steps and
// call the link in the order of those steps. A call refused before anything is sent uses up no
// step, so script and calls have to be counted together. Several tests finish with one more plain
// SET, whose success shows that the exchange before it left nothing behind.
constexpr auto kWait = 400ms;

// The fixture project's engine document after a step: blocks 1 > 2 > 3 and
// 7, without the second device (block 14) and some parameters.
const std::string kCycleDocument =
    kExportHeader +
    "<A>\n<I>1</I>\n<A>\n<I>2</I>\n<A>\n<I>3</I>\n<P>\n<I>4</I>\n<V>21.5</V></P>\n<P>\n<I>6</I>\n"
    "<V>0.123456789</V></P></A>\n<A>\n<I>7</I>\n<P>\n<I>10</I>\n<V>0930</V></P>\n<P>\n<I>12</I>\n"
    "<V>0</V></P></A></A></A>";

// Joins one scripted engine and one link on the fixture project. Engine is declared first because
// its descriptors go into CreateSimu, and Simu is gone before Engine is destroyed.
struct TSession {
    TFakeEngine Engine;
    std::unique_ptr<TSimu> Simu;

    explicit TSession(std::vector<TFakeStep> script) : Engine(std::move(script)) {
        std::string error;
        Simu = CreateSimu(FixturePath("project.xml"), &error, Engine.RequestFd(),
                          Engine.ReplyFd(), kWait);
        // ASSERT macros return from the function and cannot be used in a constructor, so a failure
        // is only recorded here. Tests check Simu themselves before they use it.
        if (!Simu) ADD_FAILURE() << error;
    }
    ~TSession() { Simu.reset(); }

    // Returns a reference, so a missing group or item cannot travel on as null; the exception
    // makes googletest fail the test with the item's name.
    TListItem& Item(const char* group, const char* name) {
        TAlgoBlock* block = Simu->FindWatchGroup(group);
        TListItem* item = block ? block->FindWatchItem(name) : nullptr;
        if (!item) throw std::runtime_error(std::string("no watch item ") + name);
        return *item;
    }
    // A null text means the item has no value. It gets a word of its own, since building a
    // std::string from a null pointer is undefined.
    std::string Shown(const char* group, const char* name) {
        const char* text = Simu->GetItemText(Item(group, name));
        return text ? text : "(none)";
    }
};

// A step with the reply in a single piece. Cases that need several writes, or an engine that
// stops, build the TFakeStep themselves.
TFakeStep Answer(std::string reply) {
    return TFakeStep{{std::move(reply)}};
}

struct TTokenCase {
    const char* Input;
    TEngineToken Token;
    const char* Left;  // what the stream still holds after the token
};

// A token is "<<" and three capitals, and text in front of it is skipped. A full-length one takes
// the next character with it, whatever that is: "<<SUCCESS;" reads as etSuc and leaves "ESS;". A
// short one stops at the semicolon and leaves it unread, so "<<SU;<<SUC;" gives etNone and the
// good token behind it is still there.
TEST(ReplyToken, IsFoundBehindOtherTextAndNeedsFiveCharacters) {
    const TTokenCase cases[] = {
        {"<<SUC;", etSuc, ""},
        {"<<FLR;\n", etFlr, "\n"},
        {"\n> prompt <<SUC;rest", etSuc, "rest"},
        {"<<COM;<<OBJ;", etCom, "<<OBJ;"},
        {"<<OBJ;", etObj, ""},
        {"<<IDE;", etIde, ""},
        {"<<CNT;", etCnt, ""},
        {"<<ARG;", etArg, ""},
        {"<<DAT;", etDat, ""},
        {"<<SU;<<SUC;", etNone, ";<<SUC;"},
        {"<<XYZ;x", etNone, "x"},
        {"<<suc;", etNone, ""},
        {"<<SUCCESS;", etSuc, "ESS;"},
        {"<<SUC", etSuc, ""},
        {"<<SU", etNone, ""},
        {"no token at all", etNone, ""},
        {"", etNone, ""},
    };
    for (const TTokenCase& c : cases) {
        std::istringstream in(c.Input);
        EXPECT_EQ(ReadReplyToken(in), c.Token) << c.Input;
        // Reads from the buffer and not through the stream, so the rest is seen even when the
        // token read has set the end or fail state.
        std::string left(std::istreambuf_iterator<char>(in.rdbuf()), {});
        EXPECT_EQ(left, c.Left) << c.Input;
    }
    // The first call uses up "<<SU" and fails; the second skips the left semicolon as other text
    // and finds the success token.
    std::istringstream twice("<<SU;<<SUC;");
    EXPECT_FALSE(IsSuccessReply(twice));
    EXPECT_TRUE(IsSuccessReply(twice));
}

// Ten requests meet ten answers, so a request too many or too few shifts all later ones. Dates and
// times lose their separator without being padded ("9:30" goes out as 930), while other variables
// keep slashes and colons and are only put in capitals. SETPAR values go out as given, decimal
// comma included, unless the item is a time or date. GET is the one request without a line feed.
TEST(EngineLink, RequestsAreWrittenExactly) {
    TSession s({Answer("<<SUC;\n"), Answer("<<SUC;\n"), Answer("<<SUC;\n"), Answer("<<SUC;\n"),
                Answer("<<SUC;\n"), Answer("<<SUC;0\n"), Answer("<<SUC;\n"), Answer("<<SUC;\n"),
                Answer("<<SUC;\n"), Answer("<<SUC;<A></A>\n")});
    ASSERT_TRUE(s.Simu);
    EXPECT_TRUE(s.Simu->SetVariable("SIMUDATE", "05/11"));
    EXPECT_TRUE(s.Simu->SetVariable("SIMUTIME", "9:30"));
    EXPECT_TRUE(s.Simu->SetVariable("CYCLE", "0.5"));
    EXPECT_TRUE(s.Simu->SetVariable("MODE", "fast/slow:x"));
    EXPECT_TRUE(s.Simu->SetPar(3, 4, "22,5"));
    // Takes the sixth answer, the only one that carries a word.
    EXPECT_STREQ(s.Simu->GetVariable("WEEKDAY"), "0");
    EXPECT_TRUE(s.Simu->SetItemValue(s.Item("Boiler", "Switch on"), "08:15"));
    EXPECT_TRUE(s.Simu->SetItemValue(s.Item("Boiler", "Last day"), "31/12"));
    // The extremes of the numbers: a negative block, the largest 32-bit parameter and an empty
    // value, which still gets its ARG mark so that the count of 3 holds.
    EXPECT_TRUE(s.Simu->SetPar(-7, 2147483647, ""));
    EXPECT_TRUE(s.Simu->Cycle());
    const std::vector<std::string> expected = {
        "<<COM;SET<<CNT;2<<ARG;SIMUDATE<<ARG;0511<<DAT;\n",
        "<<COM;SET<<CNT;2<<ARG;SIMUTIME<<ARG;930<<DAT;\n",
        "<<COM;SET<<CNT;2<<ARG;CYCLE<<ARG;0.5<<DAT;\n",
        "<<COM;SET<<CNT;2<<ARG;MODE<<ARG;FAST/SLOW:X<<DAT;\n",
        "<<COM;SETPAR<<CNT;3<<ARG;3<<ARG;4<<ARG;22,5<<DAT;\n",
        "<<COM;GET<<CNT;1<<ARG;WEEKDAY<<DAT;",
        "<<COM;SETPAR<<CNT;3<<ARG;7<<ARG;10<<ARG;0815<<DAT;\n",
        "<<COM;SETPAR<<CNT;3<<ARG;7<<ARG;11<<ARG;3112<<DAT;\n",
        "<<COM;SETPAR<<CNT;3<<ARG;-7<<ARG;2147483647<<ARG;<<DAT;\n",
        "<<COM;CYCLE<<DAT;\n",
    };
    EXPECT_EQ(s.Engine.Requests(), expected);
}

// The script has one answer for six calls, so the first five must fail without writing. They also
// must not end the link, as the last call shows.
TEST(EngineLink, ValuesThatWouldBreakTheFrameAreNotSent) {
    TSession s({Answer("<<SUC;\n")});
    ASSERT_TRUE(s.Simu);
    // Sent as it is, this value would close its own frame at DAT and the rest would arrive as a
    // second, complete SET command.
    EXPECT_FALSE(s.Simu->SetPar(3, 4, "1<<DAT;\n<<COM;SET<<CNT;2<<ARG;CYCLE<<ARG;9"));
    EXPECT_FALSE(s.Simu->SetVariable("CYCLE", "1\r"));
    EXPECT_FALSE(s.Simu->SetVariable("CY\nCLE", "1"));
    EXPECT_EQ(s.Simu->GetVariable("A<"), nullptr);
    EXPECT_FALSE(s.Simu->SetPar(3, 4, nullptr));
    EXPECT_FALSE(s.Simu->IsEnded());
    EXPECT_TRUE(s.Simu->SetVariable("CYCLE", "1"));
    EXPECT_EQ(s.Engine.Requests(),
              std::vector<std::string>{"<<COM;SET<<CNT;2<<ARG;CYCLE<<ARG;1<<DAT;\n"});
}

struct TWordCase {
    const char* Name;
    std::vector<std::string> Reply;
    const char* Value;  // nullptr: the GET fails
};

// The word starts after blanks and stops at a blank, a line end, the next "<" or where the reply
// runs out; an empty word is a success, not a failure. Time and date are then filled up from the
// right, so 5 becomes "00/05". Replies cut inside the token or right behind it must read like
// whole ones.
TEST(EngineLink, GetReadsOneWord) {
    const std::string longWord(150, 'w');
    const TWordCase cases[] = {
        {"SIMUTIME", {"<<SUC;930\n"}, "09:30"},
        {"SIMUTIME", {"<<SUC;12:30\n"}, "12:30"},
        {"SIMUDATE", {"<<SUC;0511\n"}, "05/11"},
        {"SIMUDATE", {"<<SUC;5\n"}, "00/05"},
        {"WEEKDAY", {"<<SUC; \t3\r\n"}, "3"},
        {"CYCLE", {"<<SUC;0.5<<FLR;"}, "0.5"},
        {"CYCLE", {"<<SUC;0.25"}, "0.25"},
        {"CYCLE", {"<<SUC;1 2\n"}, "1"},
        {"CYCLE", {"<<SUC;\n"}, ""},
        {"X", {"<<SUC;" + longWord + "\n"}, nullptr},  // checked below
        {"SIMUTIME", {"\r\n> <<SUC;0700\n"}, "07:00"},
        {"SIMUTIME", {"<<SU", "C;0930\n"}, "09:30"},
        {"SIMUTIME", {"<<SUC;", "0930\n"}, "09:30"},
        {"SIMUTIME", {"<<FLR;\n"}, nullptr},
        {"SIMUTIME", {"<<SU;0930\n"}, nullptr},
    };
    for (const TWordCase& c : cases) {
        SCOPED_TRACE(c.Reply[0]);
        // A second request shows that nothing of the reply is taken for its
        // answer.
        TSession s({TFakeStep{c.Reply}, Answer("<<SUC;\n")});
        ASSERT_TRUE(s.Simu);
        const char* value = s.Simu->GetVariable(c.Name);
        // In this row the null Value does not mean a failed GET: the expected text depends on
        // kReplyWordLimit and is worked out here.
        if (std::string(c.Name) == "X") {
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(std::string(value), longWord.substr(0, kReplyWordLimit));
        } else if (c.Value) {
            ASSERT_NE(value, nullptr);
            EXPECT_STREQ(value, c.Value);
            // GetValueText repeats the outcome of the last GET, and after a failed one it must be
            // null and not the value of an earlier request.
            EXPECT_STREQ(s.Simu->GetValueText(), c.Value);
        } else {
            EXPECT_EQ(value, nullptr);
            EXPECT_EQ(s.Simu->GetValueText(), nullptr);
        }
        // Rests such as the " 2" of "1 2" or the 0930 behind a broken token are still unread here;
        // they must be dropped before this answer is looked for.
        EXPECT_TRUE(s.Simu->SetVariable("CYCLE", "1"));
        EXPECT_FALSE(s.Simu->IsEnded());
    }
}

// A stray reply that comes in a write of its own, after the answer it
// follows was read, is dropped before the next request instead of being
// taken for that request's answer.
TEST(EngineLink, LateStrayReplyIsNotTakenForTheNextAnswer) {
    TSession s({TFakeStep{{"<<SUC;0.5\n", "<<FLR;\n"}}, Answer("<<SUC;\n")});
    ASSERT_TRUE(s.Simu);
    EXPECT_STREQ(s.Simu->GetVariable("CYCLE"), "0.5");
    // Wait until the stray reply is there, without reading it.
    pollfd reply{s.Engine.ReplyFd(), POLLIN, 0};
    ASSERT_EQ(poll(&reply, 1, 5000), 1);
    // If the stray FLR were taken as the answer, this call would return false although the engine
    // accepts it.
    EXPECT_TRUE(s.Simu->SetVariable("CYCLE", "1"));
    EXPECT_FALSE(s.Simu->IsEnded());
}

// Three of the four replies have no line feed at the end, so the link has to notice from the
// document that it is complete. In the last one the cut at 100 characters falls inside a tag,
// between the "<" and the "V" of the first value.
TEST(EngineLink, CycleDocumentReadsTheSameWithOrWithoutLineEnds) {
    const std::vector<std::vector<std::string>> replies = {
        {"<<SUC;" + kCycleDocument + "\n"},
        {"<<SUC;\n" + kCycleDocument},
        {"<<SUC;" + kCycleDocument},
        {"\n<<SUC;", kCycleDocument.substr(0, 100), kCycleDocument.substr(100)},
    };
    for (const auto& reply : replies) {
        SCOPED_TRACE(reply[0]);
        TSession s({TFakeStep{reply}, Answer("<<SUC;\n")});
        ASSERT_TRUE(s.Simu);
        ASSERT_TRUE(s.Simu->Cycle());
        // With a cycle model in force the shown values come from it alone. What it lacks is shown
        // as missing and is not filled in from the export.
        ASSERT_NE(s.Simu->GetCycleModel(), nullptr);
        EXPECT_EQ(s.Shown("Boiler", "Filter in"), "21.5");
        EXPECT_EQ(s.Shown("Boiler", "Filter out"), "0.12");
        EXPECT_EQ(s.Shown("Boiler", "Switch on"), "09:30");
        EXPECT_EQ(s.Shown("Boiler", "Enable"), "0");
        // Missing from the document: the parameter, and a whole block.
        EXPECT_EQ(s.Shown("Boiler", "Last day"), "(none)");
        EXPECT_EQ(s.Shown("Mixer", "Gain"), "(none)");
        EXPECT_TRUE(s.Simu->SetVariable("CYCLE", "1"));
        EXPECT_FALSE(s.Simu->IsEnded());
    }
}

// The engine did take the step, so Cycle returns true even though its document is refused: for an
// overlong element name, a list name with one underscore, or an unknown item type. The good step
// before it puts a cycle model in place, which shows that the old one is dropped and not kept as
// if it were current.
TEST(EngineLink, UnreadableDocumentCountsAsAStepWithoutCycleModel) {
    const std::vector<std::string> replies = {
        "<<SUC;<A><I>1</I><" + std::string(12000, 'x') + "></A>\n",
        "<<SUC;" + kExportHeader + "<A><I>1</I><L><N>_WATCH</N></L></A>\n",
        "<<SUC;<A><I>1</I><L><T><t>text</t></T><N>__WATCH</N></L></A>",
    };
    for (const std::string& reply : replies) {
        SCOPED_TRACE(reply);
        TSession s({Answer("<<SUC;" + kCycleDocument), Answer(reply), Answer("<<SUC;\n")});
        ASSERT_TRUE(s.Simu);
        ASSERT_TRUE(s.Simu->Cycle());
        EXPECT_EQ(s.Shown("Boiler", "Filter in"), "21.5");
        EXPECT_TRUE(s.Simu->Cycle());
        EXPECT_EQ(s.Simu->GetCycleModel(), nullptr);
        // Back to the export's values.
        EXPECT_EQ(s.Shown("Boiler", "Filter in"), "20.5");
        EXPECT_EQ(s.Shown("Mixer", "Gain"), "-3.750");
        // Also shows that nothing of the refused document, 12000 characters in one row, is left to
        // be read as this answer.
        EXPECT_TRUE(s.Simu->SetVariable("CYCLE", "1"));
    }
}

// Answers in order: a document, a refused step, a refused SETPAR, an accepted SETPAR. The refused
// step drops the cycle model too, so 21.5 gives way to the export's "20,5", here in its raw text
// with the comma and not as an item shows it.
TEST(EngineLink, RefusedStepLeavesTheExportsValues) {
    TSession s({Answer("<<SUC;" + kCycleDocument), Answer("<<FLR;\n"), Answer("<<FLR;\n"),
                Answer("<<SUC;\n")});
    ASSERT_TRUE(s.Simu);
    EXPECT_TRUE(s.Simu->Cycle());
    EXPECT_FALSE(s.Simu->Cycle());
    EXPECT_EQ(s.Simu->GetCycleModel(), nullptr);
    EXPECT_STREQ(s.Simu->GetParameterValue(3, 4), "20,5");
    // A refused SETPAR changes nothing; an accepted one the model in force.
    EXPECT_FALSE(s.Simu->SetPar(3, 4, "30"));
    EXPECT_STREQ(s.Simu->GetParameterValue(3, 4), "20,5");
    EXPECT_TRUE(s.Simu->SetPar(3, 4, "31"));
    EXPECT_STREQ(s.Simu->GetParameterValue(3, 4), "31");
    EXPECT_FALSE(s.Simu->IsEnded());
}

// Each accepted toggle also changes the link's own value, which the next one starts from: TRUE
// sends 0, then 0 sends 1, then 1 sends 0, which the engine refuses.
TEST(EngineLink, ToggleSendsTheNegationOfTheShownValue) {
    TSession s({Answer("<<SUC;\n"), Answer("<<SUC;\n"), Answer("<<FLR;\n")});
    ASSERT_TRUE(s.Simu);
    TListItem& enable = s.Item("Boiler", "Enable");
    EXPECT_TRUE(s.Simu->ToggleItem(enable));  // TRUE in the export
    EXPECT_STREQ(s.Simu->GetParameterValue(7, 12), "0");
    EXPECT_TRUE(s.Simu->ToggleItem(enable));
    EXPECT_FALSE(s.Simu->ToggleItem(enable));
    // Not a boolean item: the call fails before sending, which is why three answers serve four
    // toggles.
    EXPECT_FALSE(s.Simu->ToggleItem(s.Item("Boiler", "Count & more")));
    EXPECT_EQ(s.Engine.Requests(),
              (std::vector<std::string>{"<<COM;SETPAR<<CNT;3<<ARG;7<<ARG;12<<ARG;0<<DAT;\n",
                                        "<<COM;SETPAR<<CNT;3<<ARG;7<<ARG;12<<ARG;1<<DAT;\n",
                                        "<<COM;SETPAR<<CNT;3<<ARG;7<<ARG;12<<ARG;0<<DAT;\n"}));
}

// One way for the engine to stop. Reason is only a part of the text EndReason must give.
struct TEndCase {
    const char* Label;
    TFakeStep Step;
    const char* Reason;
    bool TimedOut;  // the engine may still be there, not answering
};

// Stopping is tried before the token, inside it and inside the document. A silent engine must be
// told from a closed output, since IsTimedOut is true only for the first.
TEST(EngineLink, SilenceOrTheEnginesEndEndsTheLink) {
    const TEndCase cases[] = {
        {"silent", TFakeStep{{}, TFakeStep::Silent}, "did not answer", true},
        {"silent in the document", TFakeStep{{"<<SUC;<A><I>1</I>"}, TFakeStep::Silent},
         "did not answer", true},
        {"ended", TFakeStep{{}, TFakeStep::End}, "output closed", false},
        {"ended in the token", TFakeStep{{"<<SU"}, TFakeStep::End}, "output closed", false},
        {"ended in the document", TFakeStep{{"<<SUC;<A><I>1</I><A>"}, TFakeStep::End},
         "output closed", false},
    };
    for (const TEndCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TSession s({c.Step});
        ASSERT_TRUE(s.Simu);
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(s.Simu->Cycle());
        // The margin of 2 s allows for a slow machine; the check is that the wait is bounded at
        // all.
        EXPECT_LT(std::chrono::steady_clock::now() - start, kWait + 2s);
        EXPECT_TRUE(s.Simu->IsEnded());
        EXPECT_NE(s.Simu->EndReason().find(c.Reason), std::string::npos) << s.Simu->EndReason();
        EXPECT_EQ(s.Simu->IsTimedOut(), c.TimedOut);
        EXPECT_EQ(s.Simu->GetCycleModel(), nullptr);
        // Every later request fails at once, and none reaches the engine.
        start = std::chrono::steady_clock::now();
        EXPECT_FALSE(s.Simu->SetVariable("CYCLE", "1"));
        EXPECT_EQ(s.Simu->GetVariable("CYCLE"), nullptr);
        EXPECT_FALSE(s.Simu->Cycle());
        // Three calls in half of one wait: an ended link must not wait for the engine again.
        EXPECT_LT(std::chrono::steady_clock::now() - start, kWait / 2);
        EXPECT_EQ(s.Engine.Requests().size(), 1u);
        // The export's values stay readable.
        EXPECT_EQ(s.Shown("Boiler", "Filter in"), "20.5");
    }
}

// Here the engine answers properly and then goes away, so the link still counts as alive until the
// second request finds the other side closed.
TEST(EngineLink, EngineGoneBeforeARequestFailsItAtOnce) {
    TSession s({TFakeStep{{"<<SUC;\n"}, TFakeStep::End}});
    ASSERT_TRUE(s.Simu);
    EXPECT_TRUE(s.Simu->SetVariable("CYCLE", "1"));
    // Gives the scripted engine time to be gone, so that the next call meets a closed link and not
    // one just closing.
    std::this_thread::sleep_for(50ms);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(s.Simu->SetVariable("CYCLE", "2"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kWait / 2);
    EXPECT_TRUE(s.Simu->IsEnded());
}

// The project is read before a link is of use, so no descriptors are passed. Each message must
// name the file and say what is wrong with it.
TEST(EngineLink, ProjectThatDoesNotReadGivesNoLink) {
    std::string error;
    EXPECT_EQ(CreateSimu(FixturePath("missing.xml"), &error), nullptr);
    EXPECT_NE(error.find("missing.xml: cannot be opened"), std::string::npos) << error;
    TTempFolder folder;
    WriteWholeFile(folder / "refused.xml",
                   OneListProject("\n<T>\n<N>Probe</N>\n<i>both</i></T>"));
    EXPECT_EQ(CreateSimu(folder / "refused.xml", &error), nullptr);
    EXPECT_NE(error.find("refused.xml: refused watch item \"Probe\": direction \"BOTH\""),
              std::string::npos)
        << error;
    // The first 300 characters of a good export: cut short, it must be reported as incomplete and
    // not read as a smaller project.
    WriteWholeFile(folder / "cut.xml", ReadWholeFile(FixturePath("project.xml")).substr(0, 300));
    EXPECT_EQ(CreateSimu(folder / "cut.xml", &error), nullptr);
    EXPECT_NE(error.find("cut.xml: not a complete XML document: it ends early"), std::string::npos)
        << error;
}

}  // namespace
