/*
 * Checks the byte format in which parameters, links, lines, arrays, lists, connections and
 * terminals are stored as tagged records. The main path builds an object with known values, writes
 * it through a TBlockWriter, compares the bytes with a spelled-out string, then reads them into a
 * fresh object through a TBlockReader and compares fields or rewritten bytes. The record readers
 * start after the record's own tag, so tests first step over that item. Tags come from TBlockTags,
 * whose words follow the global I18N table, so the loaded language is state shared by the tests.
 */
#include "model/blockrecords.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawing/line.h"
#include "model/extralist.h"
#include "model/funcpar.h"
#include "model/link.h"
#include "model/mylist.h"
#include "model/parlist.h"
#include "model/pars.h"
#include "model/terminal.h"
#include "tests/model/blockbytes.h"
#include "tests/support/runprogram.h"
#include "xml/i18n.h"
#include "xml/ptrlist.h"

namespace {

// Takes ints so that bytes such as 0xFE can be listed without a narrowing error, and appends them
// one by one so that zero bytes stay in the string, where a C string literal would end.
std::string Raw(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}

class BlockRecords : public testing::Test {
  protected:
    // I18N is global: a language loaded by one test would otherwise change the tags TBlockTags
    // gives the tests after it.
    void TearDown() override { I18N.Clear(); }
};

// Owns a chain of extra lists named as given.
struct TExtraLists {
    // The order of the names matters: a parameter refers to its lists by index, so the first name
    // here is list 0 for SetExtraListInc and SetExtraListName.
    explicit TExtraLists(std::initializer_list<const char*> names) {
        for (const char* name : names) TExtraList::Append(Head, name);
    }
    ~TExtraLists() { ChainClear(Head); }
    TExtraList* Head = nullptr;
};

// extraLists is the number of list memberships the parameter has room for. It has to cover the
// highest index a test sets and match the chain passed to the writer, as 3 does for the three
// lists in ParameterRecordBytes.
std::unique_ptr<TPars> MakePar(TIODirection io, TParType type, const char* name,
                               int32_t extraLists = 0) {
    TFuncPar declaration(name, false);
    declaration.SetIOType(io);
    declaration.SetType(type);
    return std::make_unique<TPars>(&declaration, 0, extraLists);
}

// Each array holds x0, y0, x1, y1 of one section. The caller takes over the returned line, through
// SetLine or a smart pointer.
TLine* MakeLine(std::initializer_list<std::array<int32_t, 4>> sections) {
    auto* line = new TLine(ssHorizontal);
    bool first = true;
    for (const auto& ends : sections) {
        // A new TLine already has one section, so the first set of ends fills that one. Adding a
        // section for it too would leave an extra section at the head of the line.
        TLineSection* section = first ? line->GetSections() : line->AddSection(true);
        first = false;
        section->SetPoints(ends[0], ends[1], ends[2], ends[3]);
    }
    return line;
}

// Numbers are stored low byte first: 800 is 0x0320 and becomes 20 03 00 00 after the length byte
// 4. A narrower width keeps just the low bytes, so 0x1234 in one byte is 34. WriteInt gives two
// items, the tag and a four-byte number.
TEST_F(BlockRecords, ItemsAreALengthByteAndTheBytes) {
    const struct {
        std::function<void(TBlockWriter&)> Write;
        std::string Bytes;
    } rows[] = {
        {[](TBlockWriter& w) { w.WriteItem(""); }, Raw({0})},
        {[](TBlockWriter& w) { w.WriteItem("WID"); }, Raw({3, 'W', 'I', 'D'})},
        {[](TBlockWriter& w) { w.WriteNumber(800, 4); }, Raw({4, 0x20, 0x03, 0, 0})},
        {[](TBlockWriter& w) { w.WriteNumber(-2, 4); }, Raw({4, 0xFE, 0xFF, 0xFF, 0xFF})},
        {[](TBlockWriter& w) { w.WriteNumber(0x1234, 1); }, Raw({1, 0x34})},
        {[](TBlockWriter& w) { w.WriteFlag(true); }, Raw({1, 1})},
        {[](TBlockWriter& w) { w.WriteInt("X", 0x7F000001); }, Raw({1, 'X', 4, 1, 0, 0, 0x7F})},
    };
    for (const auto& row : rows) {
        // A new writer for each row, since a writer gathers the bytes of all its calls.
        TBlockWriter writer;
        row.Write(writer);
        EXPECT_EQ(writer.GetBytes(), row.Bytes);
        // The count is for texts alone: the row that drops the high byte of 0x1234 also leaves it
        // at 0.
        EXPECT_EQ(writer.GetCutTexts(), 0);
    }
}

// One length byte can count to 255 at most, so 255 is the longest text that survives. The text of
// 255 bytes is whole, while those of 300 and 256 are cut, which makes the count 2.
TEST_F(BlockRecords, TextsLongerThanAnItemAreCutAndCounted) {
    TBlockWriter writer;
    std::string longText(300, 'a');
    // Index 254 is the last byte that is kept. Marking it shows that the cut falls after it and
    // that the beginning of the text is what stays.
    longText[254] = 'b';
    writer.WriteItem(std::string(255, 'c'));
    writer.WriteItem(longText);
    writer.WriteText("COM", std::string(256, 'd'));
    EXPECT_EQ(writer.GetCutTexts(), 2);

    TBlockReader reader(writer.GetBytes());
    std::string text;
    ASSERT_TRUE(reader.ReadText(text));
    EXPECT_EQ(text, std::string(255, 'c'));
    ASSERT_TRUE(reader.ReadText(text));
    EXPECT_EQ(text, longText.substr(0, 255));
    ASSERT_TRUE(reader.ReadText(text));
    EXPECT_EQ(text, "COM");
    ASSERT_TRUE(reader.ReadText(text));
    EXPECT_EQ(text.size(), 255u);
    // A cut text has a length byte that matches what was stored; otherwise the items after it
    // would be read from the wrong place and the end would be missed.
    EXPECT_TRUE(reader.AtEnd());
}

// Writers give a number the width of its field, and a flag one byte of 0 or
// 1: an item of another length or a flag of another value is damage, placed
// at the item's length byte, and the field keeps its value.
TEST_F(BlockRecords, NumbersAndFlagsFitTheirFieldOrFail) {
    const struct {
        const char* Name;
        std::string Item;
        int32_t Width;  // 0 for a flag
        bool Ok;
        // For the rows that fail this is the starting value of the field, 0x11223344 for a number
        // and 1 for a flag, which shows that the failed read left it alone.
        uint32_t Expected;
    } rows[] = {
        {"number", Raw({4, 1, 2, 3, 4}), 4, true, 0x04030201},
        {"negative number", Raw({4, 0xFF, 0xFF, 0xFF, 0xFF}), 4, true, 0xFFFFFFFF},
        {"number of 8 bytes", Raw({8, 1, 2, 3, 4, 5, 6, 7, 8}), 4, false, 0x11223344},
        {"number of 1 byte", Raw({1, 0xAA}), 4, false, 0x11223344},
        {"number of 0 bytes", Raw({0}), 4, false, 0x11223344},
        {"flag set", Raw({1, 1}), 0, true, 1},
        {"flag clear", Raw({1, 0}), 0, true, 0},
        {"flag of 2", Raw({1, 2}), 0, false, 1},
        {"flag of 4 bytes", Raw({4, 0, 0, 0, 0}), 0, false, 1},
        {"empty flag", Raw({0}), 0, false, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // The leading item takes two bytes, a length and 'X', so the item under test starts at 2.
        // That keeps its failure position apart from 0, the start of the buffer.
        std::string bytes = I("X") + row.Item + I("NEXT");
        TBlockReader reader(bytes);
        ASSERT_TRUE(reader.SkipItem());
        uint32_t value = 0;
        if (row.Width > 0) {
            int32_t field = 0x11223344;
            EXPECT_EQ(reader.ReadNumber(field, row.Width), row.Ok);
            value = static_cast<uint32_t>(field);
        } else {
            bool flag = true;
            EXPECT_EQ(reader.ReadFlag(flag), row.Ok);
            value = flag;
        }
        EXPECT_EQ(value, row.Expected);
        if (!row.Ok) {
            EXPECT_EQ(reader.GetFailPosition(), 2u);
            continue;
        }
        std::string next;
        EXPECT_TRUE(reader.ReadText(next));
        EXPECT_EQ(next, "NEXT");
    }
}

// The eight bytes are an item of three and a number of five. Each shorter length must fail at the
// start of the item that is incomplete, with the number untouched.
TEST_F(BlockRecords, ReadsThatRunOutOfBytesFailAndSayWhere) {
    std::string bytes = I("AB") + N4(7);
    for (size_t length = 0; length < bytes.size(); ++length) {
        TBlockReader reader(std::string_view(bytes).substr(0, length));
        std::string_view text;
        int32_t number = 5;
        bool first = reader.ReadItem(text);
        bool second = first && reader.ReadNumber(number);
        EXPECT_FALSE(first && second) << length;
        EXPECT_EQ(number, 5) << length;
        // With 0 to 2 bytes the text item is incomplete and the failure is at 0. With 3 to 7 bytes
        // the text reads and the number starting at 3 fails, also at length 3, where nothing of it
        // is there.
        EXPECT_EQ(reader.GetFailPosition(), first ? 3u : 0u) << length;
    }
    TBlockReader whole(bytes);
    std::string_view text;
    int32_t number = 0;
    EXPECT_TRUE(whole.ReadItem(text) && whole.ReadNumber(number));
    EXPECT_EQ(number, 7);
    // npos means that no read has failed yet, so it has to be checked before the read past the end
    // below.
    EXPECT_EQ(whole.GetFailPosition(), std::string_view::npos);
    EXPECT_FALSE(whole.ReadItem(text));
    // The view still held "AB" from the read before; a failed read empties it, unlike ReadNumber,
    // which keeps the old value.
    EXPECT_TRUE(text.empty());
}

// A record is taken whole from the length byte of its first item on.
TEST_F(BlockRecords, AnItemStartsAtItsLengthByte) {
    // The items start at 0, 3, 4 and 9: "AB" takes three bytes, the empty item just its length
    // byte, and the number five.
    const std::string bytes = I("AB") + I("") + N4(7) + I("C");
    TBlockReader reader(bytes);
    std::string_view first, empty, last;
    int32_t number = 0;
    ASSERT_TRUE(reader.ReadItem(first) && reader.ReadItem(empty) && reader.ReadNumber(number));
    EXPECT_EQ(reader.GetItemStart(first), 0u);
    // An empty view has no bytes to look for, so its start has to come from where it points, not
    // from its content.
    EXPECT_EQ(reader.GetItemStart(empty), 3u);
    // The bytes run up to the reader's position, not to the end of the buffer. After the number
    // that position is 9, so 3 to 8 come back and "C" is not among them.
    EXPECT_EQ(reader.GetBytesFrom(3), Raw({0, 4, 7, 0, 0, 0}));
    ASSERT_TRUE(reader.ReadItem(last));
    EXPECT_EQ(reader.GetItemStart(last), 9u);
    EXPECT_EQ(reader.GetBytesFrom(reader.GetItemStart(last)), Raw({1, 'C'}));
    EXPECT_EQ(reader.GetBytesFrom(reader.GetPosition()), "");
}

// Many words are cut to three letters, some keep four or stay whole, and joined tags put cut words
// together, as in LISNAM. Files hold these exact bytes, so a changed cut makes stored records
// unreadable.
TEST_F(BlockRecords, EnglishTagsAreCutWholeOrJoined) {
    TBlockTags tags;
    // Connection and Const share the tag "CON". The record around it tells them apart: it opens a
    // connection record, and inside a parameter record it is a flag.
    const std::pair<const std::string*, const char*> rows[] = {
        {&tags.End, "END"},          {&tags.Width, "WID"},        {&tags.Ppi, "PPI"},
        {&tags.Algoblock, "ALG"},    {&tags.UnderLevel, "UNDLEV"}, {&tags.File, "FIL"},
        {&tags.Container, "CONT"},   {&tags.Model, "MODEL"},      {&tags.HasLists, "LIST"},
        {&tags.DeviceName, "DEVNAM"}, {&tags.DeviceType, "DEVTYP"}, {&tags.Network, "NET"},
        {&tags.Connection, "CON"},   {&tags.Const, "CON"},        {&tags.StringValue, "STRVAL"},
        {&tags.ListName, "LISNAM"},  {&tags.ParName, "PARNAM"},   {&tags.ExtraList, "EXTLIS"},
        {&tags.DimMin, "DIMMIN"},    {&tags.DimMax, "DIMMAX"},    {&tags.X1, "X1"},
        {&tags.Item, "ITE"},         {&tags.List, "LIS"},         {&tags.Link, "LINK"},
        {&tags.Modification, "MOD"}, {&tags.Dot, "DOT"},          {&tags.IO, "IO"},
    };
    for (const auto& [tag, expected] : rows) EXPECT_EQ(*tag, expected);
    EXPECT_EQ(tags.ParseType("STRING"), ptString);
    // Type names must match in case as well; -1 is the answer for a name that is not known.
    EXPECT_EQ(tags.ParseType("string"), -1);
}

// Cuts apply to the translated word: BLOCCO gives BLO, and CONTENITORE keeps four letters as CONT.
// IDENT is IDE as a parameter's tag but whole as a link's. PA is shorter than the cut and stays as
// it is, and joined with the untranslated NAM it gives PANAM.
TEST_F(BlockRecords, TagsAndWordsFollowTheLoadedLanguage) {
    TTempFolder folder;
    WriteWholeFile(folder / "lang.xml",
                   "<lang><T><N>ALGOBLOCK</N><V>BLOCCO</V></T>"
                   "<T><N>CONTAINER</N><V>CONTENITORE</V></T>"
                   "<T><N>PID</N><V>IDENT</V></T>"
                   "<T><N>PARAMETER</N><V>PA</V></T>"
                   "<T><N>INPUT</N><V>INGRESSO</V></T>"
                   "<T><N>END</N><V>FINE</V></T></lang>");
    auto par = MakePar(ioInput, ptInt, "IN");
    TBlockWriter english;
    // This has to be written before the language is loaded, so that its tags and its direction
    // word are the English ones.
    WriteParameterRecord(english, TBlockTags(), *par, nullptr, false);

    ASSERT_TRUE(I18N.Load((folder / "lang.xml").c_str()));
    TBlockTags tags;
    EXPECT_EQ(tags.Algoblock, "BLO");
    EXPECT_EQ(tags.Container, "CONT");
    EXPECT_EQ(tags.Pid, "IDE");
    EXPECT_EQ(tags.LinkPid, "IDENT");
    EXPECT_EQ(tags.Parameter, "PA");
    EXPECT_EQ(tags.ParName, "PANAM");
    EXPECT_EQ(tags.End, "FINE");

    TBlockWriter translated;
    WriteParameterRecord(translated, tags, *par, nullptr, false);
    // The fifteen bytes are three for "PA", three for "IO" and nine for "INGRESSO", each with its
    // length byte. The direction word is translated just as the tags are.
    EXPECT_EQ(translated.GetBytes().substr(0, 15), I("PA") + I("IO") + I("INGRESSO"));
    // Starts with another direction, type and name, so that the checks below can pass only through
    // what was read.
    auto back = MakePar(ioOutput, ptBool, "");
    // Steps over the record's own tag, here three bytes for "PA"; the English record further down
    // needs four for "PAR".
    TBlockReader same(std::string_view(translated.GetBytes()).substr(3));
    EXPECT_TRUE(ReadParameterRecord(same, tags, *back, nullptr));
    EXPECT_EQ(back->GetIOType(), ioInput);
    EXPECT_EQ(back->GetParameterName(), "IN");
    // A file written in English does not read under another language.
    TBlockReader other(std::string_view(english.GetBytes()).substr(4));
    EXPECT_FALSE(ReadParameterRecord(other, tags, *back, nullptr));
}

// Fixes the order and the form of each field. Empty texts such as STRVAL and COM are still
// written, as a tag and an empty item.
TEST_F(BlockRecords, ParameterRecordBytes) {
    TExtraLists lists{"_UPPERLEVEL", "WATCH", "ALARM"};
    auto par = MakePar(ioOutput, ptInt, "OUT", 3);
    par->SetVisible(true);
    par->SetValue(0x01020304);
    par->SetUnits("K");
    par->SetPID(7);
    par->SetCaption("Out");
    par->SetListName("L");
    par->SetParName("P");
    par->SetDot(2);
    par->SetNonVolatile(true);
    par->SetExtraListInc(0, true);
    // The parameter is a member of _UPPERLEVEL, yet the expected bytes have no EXTLIS for it: the
    // writer leaves that list out. WATCH is missing for another reason, as the parameter is not in
    // it.
    par->SetExtraListName(0, "never stored");
    par->SetExtraListInc(2, true);
    par->SetExtraListName(2, "al");
    par->SetAlias("A");
    auto* link = new TLink();
    link->SetID(5);
    link->SetNumber(3);
    // The parameter takes the link over, so the test does not delete it. The same holds for the
    // line below.
    par->AddLink(link);
    par->SetLine(MakeLine({{10, 20, 40, 20}}));

    const std::string common = I("PAR") + I("IO") + I("OUTPUT") + I("TYP") + I("INT") +
                               I("NAM") + I("OUT") + I("VIS") + N1(1) + I("VAL") +
                               N4(0x01020304) + I("STRVAL") + I("") + I("UNI") + I("K") +
                               I("PID") + N4(7) + I("CAP") + I("Out") + I("COM") + I("") +
                               I("LISNAM") + I("L") + I("PARNAM") + I("P") + I("DOT") + N4(2) +
                               I("CON") + N1(0) + I("NONVOL") + N1(1) + I("LINK") + I("PID") +
                               N4(5) + I("NUM") + N4(3) + I("END");
    // The two END items close the section and then the line. Without both, the reader would take
    // the fields that follow as part of the line.
    const std::string line = I("LIN") + I("SEC") + I("X0") + N4(10) + I("Y0") + N4(20) +
                             I("X1") + N4(40) + I("Y1") + N4(20) + I("END") + I("END");
    // A membership is stored under its list's name, not its index, so index 2 appears as ALARM.
    const std::string tail = I("EXTLIS") + I("ALARM") + I("PARNAM") + I("al") + I("END") +
                             I("ALIAS") + I("A") + I("END");
    // The parameter has a line in both passes; the argument alone decides whether it is written.
    // When it is, it goes between the links and the list memberships.
    for (bool withLine : {false, true}) {
        TBlockWriter writer;
        WriteParameterRecord(writer, TBlockTags(), *par, lists.Head, withLine);
        EXPECT_EQ(writer.GetBytes(), common + (withLine ? line : "") + tail) << withLine;
    }
}

// A parameter with everything a record holds, but a caption (which is not
// read back).
std::unique_ptr<TPars> FullParameter(int32_t extraLists) {
    auto par = MakePar(ioInput, ptFloat, "IN", extraLists);
    par->SetVisible(true);
    par->SetValue(0x3FC00000);
    par->SetStringValue("s");
    par->SetUnits("°C");
    par->SetPID(-9);
    par->SetComment("measured");
    par->SetListName("LIST");
    par->SetParName("Entry");
    par->SetDot(-1);
    par->SetConst(true);
    // Uses list 1, so callers must pass at least 2 as extraLists and a chain of at least two
    // lists.
    par->SetExtraListInc(1, true);
    par->SetExtraListName(1, "watch");
    // Two links with numbers 22 and 24 that differ from their IDs, so that a mix-up of the two
    // fields or of the order of the links shows.
    for (int32_t id : {11, 12}) {
        auto* link = new TLink();
        link->SetID(id);
        link->SetNumber(id * 2);
        par->AddLink(link);
    }
    // The sections run horizontal, vertical, horizontal, each starting where the one before ends.
    // This is the form the line reader restores, beginning with a horizontal section.
    par->SetLine(MakeLine({{100, 50, 160, 50}, {160, 50, 160, 90}, {160, 90, 230, 90}}));
    return par;
}

TEST_F(BlockRecords, ParameterRecordReadsBackToTheSameBytes) {
    TExtraLists lists{"_UPPERLEVEL", "WATCH"};
    auto par = FullParameter(2);
    auto partner = MakePar(ioOutput, ptFloat, "SRC", 2);
    auto* far = new TLink();
    far->SetID(77);
    partner->AddLink(far);
    auto* near = static_cast<TLink*>(par->GetLinks().GetFirst()->GetItem());
    // Each end is attached on its own, as Attach takes one partner for the link it is called on.
    // The record of the first link then holds 77, the ID of its partner.
    near->Attach(nullptr, far);
    far->Attach(nullptr, near);
    TBlockTags tags;
    TBlockWriter first;
    WriteParameterRecord(first, tags, *par, lists.Head, true);

    auto backPartner = MakePar(ioOutput, ptFloat, "SRC", 2);
    auto* backFar = new TLink();
    backFar->SetID(77);
    backPartner->AddLink(backFar);
    // No declaration is given, so type, name and direction have to come from the record. The room
    // for two memberships must fit the lists passed to the reader.
    auto back = std::make_unique<TPars>(nullptr, 0, 2);
    TBlockReader reader(std::string_view(first.GetBytes()).substr(4));
    ASSERT_TRUE(ReadParameterRecord(reader, tags, *back, lists.Head));
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(back->GetType(), ptFloat);
    EXPECT_TRUE(back->GetConst());
    EXPECT_EQ(back->GetEditedListName(), "LIST");
    EXPECT_EQ(back->GetExtraListName(1), "watch");
    ASSERT_EQ(back->GetLinks().GetCount(), 2);
    auto* read = static_cast<TLink*>(back->GetLinks().GetFirst()->GetItem());
    EXPECT_EQ(read->GetOwner(), back.get());
    EXPECT_EQ(read->GetPartnerID(), 77);  // paired after the whole load
    EXPECT_EQ(read->GetPartner(), nullptr);
    // Does by hand what pairing does after a whole load: the link knows its partner's ID, and the
    // link with that ID is attached to it.
    read->Attach(nullptr, backFar);
    backFar->Attach(nullptr, read);
    ASSERT_NE(back->GetLine(), nullptr);
    EXPECT_EQ(back->GetLine()->GetCount(), 3);
    EXPECT_EQ(back->GetLine()->GetX1(), 230);

    TBlockWriter second;
    WriteParameterRecord(second, tags, *back, lists.Head, true);
    // Comparing the bytes also covers the fields that have no check of their own above, such as
    // units, comment and link numbers.
    EXPECT_EQ(second.GetBytes(), first.GetBytes());
}

// What the parameter reader makes of items in the record after "PAR".
TEST_F(BlockRecords, ParameterRecordOddInputs) {
    TExtraLists lists{"WATCH", "SHORT"};
    // A length of 0 sets no limit on the names in a list, while 4 cuts them: "longname" stays
    // whole in WATCH and becomes "long" in SHORT.
    lists.Head->SetNameLength(0);
    ChainNext(lists.Head)->SetNameLength(4);
    // Positions count from the first item after "PAR" and include length bytes. In "a field
    // twice", NAM takes four bytes and x two, so the second NAM is at 6. In the membership with a
    // wrong tag, EXTLIS takes seven and SHORT six, so ZZ is at 13. An oversized line is placed at
    // its section, at 4, not at the coordinate itself.
    const struct {
        const char* Name;
        std::string Items;
        bool Ok;
        std::function<void(const TPars&)> Check;
        // Where the reader places the failure, when the row says.
        size_t At = std::string::npos;
    } rows[] = {
        // A tag the record does not have is damage, not a field to pass over.
        {"unknown tag with a value", I("ZZZ") + N4(1) + I("NAM") + I("x") + I("END"), false,
         nullptr, 0},
        {"end in lower case", I("end") + I("NAM") + I("NAM") + I("x") + I("END"), false, nullptr,
         0},
        // A field that comes again is where two records ran together.
        {"a field twice", I("NAM") + I("x") + I("NAM") + I("y") + I("END"), false, nullptr, 6},
        {"two links",
         I("LINK") + I("PID") + N4(3) + I("END") + I("LINK") + I("PID") + N4(4) + I("END") +
             I("END"),
         true, [](const TPars& p) { EXPECT_EQ(p.GetLinks().GetCount(), 2); }},
        {"caption not restored", I("CAP") + I("c") + I("END"), true,
         [](const TPars& p) { EXPECT_EQ(p.GetCaption(), ""); }},
        {"long list name", I("LISNAM") + I("ABCDEFGHIJKLMNOPQRST") + I("END"), true,
         [](const TPars& p) {
             // A list name holds 16 characters, so A to P stay of the 20 letters. Too long a name
             // is cut and the record still reads, unlike a number of the wrong width.
             EXPECT_EQ(p.GetListName(), "ABCDEFGHIJKLMNOP");
             EXPECT_EQ(p.GetEditedListName(), "ABCDEFGHIJKLMNOP");
         }},
        {"long entry name", I("PARNAM") + I(std::string(30, 'n')) + I("END"), true,
         [](const TPars& p) { EXPECT_EQ(p.GetParName(), std::string(24, 'n')); }},
        {"value of 8 bytes", I("VAL") + Raw({8, 1, 2, 3, 4, 5, 6, 7, 8}) + I("END"), false,
         [](const TPars& p) { EXPECT_EQ(static_cast<uint32_t>(p.GetValue()), 0x11223344u); }, 4},
        {"value of 1 byte", I("VAL") + Raw({1, 0x55}) + I("END"), false,
         [](const TPars& p) { EXPECT_EQ(static_cast<uint32_t>(p.GetValue()), 0x11223344u); }, 4},
        {"membership named in full",
         I("EXTLIS") + I("WATCH") + I("PARNAM") + I("longname") + I("END") + I("END"), true,
         [](const TPars& p) {
             EXPECT_TRUE(p.GetExtraListInc(0));
             EXPECT_EQ(p.GetExtraListName(0), "longname");
         }},
        {"membership cut to its list",
         I("EXTLIS") + I("SHORT") + I("PARNAM") + I("longname") + I("END") + I("END"), true,
         [](const TPars& p) {
             EXPECT_TRUE(p.GetExtraListInc(1));
             EXPECT_EQ(p.GetExtraListName(1), "long");
         }},
        {"membership of an unknown list",
         I("EXTLIS") + I("WEB") + I("PARNAM") + I("w") + I("END") + I("END"), true,
         [](const TPars& p) { EXPECT_FALSE(p.IsInAnyExtraList()); }},
        {"direction word unknown", I("IO") + I("IN") + I("END"), false, nullptr, 3},
        {"type name unknown", I("TYP") + I("int") + I("END"), false, nullptr, 4},
        {"type name with a blank", I("TYP") + I("INT ") + I("END"), false, nullptr, 4},
        {"membership with a tag it does not have",
         I("EXTLIS") + I("SHORT") + I("ZZ") + I("z") + I("PARNAM") + I("n") + I("END") + I("END"),
         false, nullptr, 13},
        {"line cut short", I("LIN") + I("SEC") + I("X0") + N4(10) + I("END"), false,
         [](const TPars& p) { EXPECT_EQ(p.GetLine(), nullptr); }},
        {"line beyond any diagram",
         I("LIN") + I("SEC") + I("X0") + N4(10) + I("Y0") + N4(10) + I("X1") + N4(2000000000) +
             I("Y1") + N4(10) + I("END") + I("END") + I("END"),
         false, [](const TPars& p) { EXPECT_EQ(p.GetLine(), nullptr); }, 4},
        {"link cut short", I("LINK") + I("PID") + N4(3), false,
         [](const TPars& p) { EXPECT_EQ(p.GetLinks().GetCount(), 0); }},
        {"no end", I("NAM") + I("x"), false, nullptr},
        {"empty", "", false, nullptr},
    };
    TBlockTags tags;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TPars par(nullptr, 0, 2);
        // A value that no row stores, so that the rows with a wrong VAL length can show it was
        // kept.
        par.SetValue(0x11223344);
        TBlockReader reader(row.Items);
        EXPECT_EQ(ReadParameterRecord(reader, tags, par, lists.Head), row.Ok);
        // Runs for failing rows too, since what a failed read leaves behind matters: a damaged
        // line or link must not end up in the parameter.
        if (row.Check) row.Check(par);
        if (row.At != std::string::npos) {
            EXPECT_EQ(reader.GetFailPosition(), row.At);
        }
    }
}

// A cut can fall exactly between two items, where every item so far is whole. Such a prefix must
// fail as well, because the record's own END is missing; the END of a link or a line does not
// close it.
TEST_F(BlockRecords, EveryPrefixOfARecordFails) {
    TExtraLists lists{"_UPPERLEVEL", "WATCH"};
    auto par = FullParameter(2);
    TBlockTags tags;
    TBlockWriter writer;
    WriteParameterRecord(writer, tags, *par, lists.Head, true);
    std::string_view items = std::string_view(writer.GetBytes()).substr(4);
    // The full length is left out, as it is the one that reads.
    for (size_t length = 0; length < items.size(); ++length) {
        TPars back(nullptr, 0, 2);
        TBlockReader reader(items.substr(0, length));
        EXPECT_FALSE(ReadParameterRecord(reader, tags, back, lists.Head)) << length;
        EXPECT_NE(reader.GetFailPosition(), std::string_view::npos) << length;
    }
}

TEST_F(BlockRecords, ConnectionRecord) {
    TBlockTags tags;
    TBlockWriter writer;
    // IDs are signed: -1 is written as four bytes of FF and has to come back as -1.
    WriteConnectionRecord(writer, tags, -1, 12);
    EXPECT_EQ(writer.GetBytes(),
              I("CON") + I("ALG") + N4(0xFFFFFFFF) + I("PAR") + N4(12) + I("END"));
    TPars par(nullptr, 0, 0);
    // Skips the four bytes of "CON", which opens the record here. ALG and PAR are fields inside it
    // and not records of their own.
    TBlockReader reader(std::string_view(writer.GetBytes()).substr(4));
    ASSERT_TRUE(ReadConnectionRecord(reader, tags, par));
    EXPECT_EQ(par.GetConBlockID(), -1);
    EXPECT_EQ(par.GetConParID(), 12);
}

TEST_F(BlockRecords, LinkRecordWritesItsPartnerOnlyWhenPaired) {
    TBlockTags tags;
    TLink link, partner;
    link.SetID(4);
    link.SetNumber(9);
    partner.SetID(8);
    TBlockWriter alone;
    WriteLinkRecord(alone, tags, link);
    EXPECT_EQ(alone.GetBytes(), I("LINK") + I("PID") + N4(4) + I("NUM") + N4(9) + I("END"));
    // Attaching this side is enough for the writer, which then puts the partner's ID 8 as CON
    // between PID and NUM. Without a partner the tag is left out altogether.
    link.Attach(nullptr, &partner);
    TBlockWriter paired;
    WriteLinkRecord(paired, tags, link);
    EXPECT_EQ(paired.GetBytes(),
              I("LINK") + I("PID") + N4(4) + I("CON") + N4(8) + I("NUM") + N4(9) + I("END"));
}

// The file keeps the sections' ends, not their styles: a line reads back
// horizontal first, as the diagram window leaves every line it draws, and
// writes back what it read.
TEST_F(BlockRecords, LineSectionsComeBackWithTheirCells) {
    // In the first row the cells come one per 10 units: 10 to 60 gives five, 40 to 80 gives four.
    // In the second row the first section is horizontal by style but its x stays 10, and the
    // second is vertical but its y stays 80, so neither has a length along its style and both have
    // no cells.
    const struct {
        const char* Name;
        std::array<int32_t, 4> First, Second;
        size_t FirstCells, SecondCells;
    } rows[] = {
        {"as drawn", {10, 40, 60, 40}, {60, 40, 60, 80}, 5u, 4u},
        // Ends no drawing leaves: the styles are not guessed from them.
        {"first ends one above the other", {10, 40, 10, 80}, {10, 80, 60, 80}, 0u, 0u},
    };
    for (const auto& row : rows) {
        TBlockTags tags;
        std::unique_ptr<TLine> line(MakeLine({row.First, row.Second}));
        TBlockWriter writer;
        WriteLineRecord(writer, tags, *line);

        TLine back(ssHorizontal);
        TBlockReader reader(std::string_view(writer.GetBytes()).substr(4));
        ASSERT_TRUE(ReadLineRecord(reader, tags, back)) << row.Name;
        // The line being read into already has one section of its own. The record's first section
        // has to use it, or the count would be 3.
        ASSERT_EQ(back.GetCount(), 2) << row.Name;
        EXPECT_EQ(back.GetFirstSectionStyle(), ssHorizontal) << row.Name;
        TLineSection* first = back.GetSections();
        EXPECT_EQ(first->GetStyle(), ssHorizontal) << row.Name;
        EXPECT_EQ(first->Cells().size(), row.FirstCells) << row.Name;
        EXPECT_EQ(first->GetNext()->GetStyle(), ssVertical) << row.Name;
        EXPECT_EQ(first->GetNext()->Cells().size(), row.SecondCells) << row.Name;
        EXPECT_EQ(back.GetY1(), row.Second[3]) << row.Name;
        TBlockWriter again;
        WriteLineRecord(again, tags, back);
        // The ends are kept even where a section has no cells, so the second row is not changed by
        // being loaded and saved.
        EXPECT_EQ(again.GetBytes(), writer.GetBytes()) << row.Name;
    }
}

// An array record holds the PIDs of its elements, not the elements. Reading gives placeholders
// with those IDs, and ResolveArrayElements then swaps them for the parameters with the same PIDs,
// so it must run after the parameters exist.
TEST_F(BlockRecords, ArrayElementsComeBackAsPlaceholdersForTheirParameters) {
    TFuncPar declaration("IN", true);
    declaration.SetType(ptTime);
    declaration.SetDimMin(1);
    declaration.SetDimMax(8);
    TMyList array(&declaration);
    array.SetPID(3);
    array.SetCaption("shown");
    TPars* pars = new TPars(&declaration, 0, 0);
    TPars::AppendToChain(pars, &declaration, 1, 0);
    pars->SetPID(20);
    ChainNext(pars)->SetPID(21);
    // Added against the order of the chain, 21 before 20, so that the checks show the array's own
    // order is written and restored.
    array.AddItem(ChainNext(pars));
    array.AddItem(pars);

    TBlockTags tags;
    TBlockWriter writer;
    WriteArrayRecord(writer, tags, array);
    EXPECT_EQ(writer.GetBytes(),
              I("ARR") + I("DIMMIN") + N4(1) + I("DIMMAX") + N4(8) + I("IO") + I("INPUT") +
                  I("TYP") + I("TIME") + I("NAM") + I("IN") + I("VIS") + N1(1) + I("VAL") +
                  N4(0) + I("STRVAL") + I("") + I("UNI") + I("") + I("PID") + N4(3) + I("CAP") +
                  I("shown") + I("COM") + I("") + I("ITE") + I("PAR") + N4(21) + I("END") +
                  I("ITE") + I("PAR") + N4(20) + I("END") + I("END"));

    TMyList back;
    TBlockReader reader(std::string_view(writer.GetBytes()).substr(4));
    ASSERT_TRUE(ReadArrayRecord(reader, tags, back));
    EXPECT_EQ(back.GetType(), ptTime);
    EXPECT_EQ(back.GetDimMax(), 8);
    EXPECT_EQ(back.GetCaption(), "");
    ASSERT_EQ(back.GetParams().size(), 2u);
    EXPECT_EQ(back.GetParams()[0]->GetListItemID(), 21);
    // Looks the placeholders up in the chain by PID: 21 finds the second parameter and 20 the
    // first, whatever their place in the chain.
    ResolveArrayElements(pars, &back);
    EXPECT_EQ(back.GetParams()[0], ChainNext(pars));
    EXPECT_EQ(back.GetParams()[1], pars);
    // The test frees the chain itself, and only after the checks, since the array's entries now
    // point into it.
    ChainClear(pars);
}

// The record carries PID and caption too, but the reader passes over their values, so both keep
// their defaults in the list read back.
TEST_F(BlockRecords, ListRecordKeepsNameAndCommentOnly) {
    TParList list;
    list.SetPID(6);
    list.SetCaption("Setpoints");
    list.SetComment("what the panel shows");
    // Nineteen characters: the writer stores them all, and the cut to 16, SETPOINTS_OF_ROO, is
    // made on reading.
    list.SetListName("SETPOINTS_OF_ROOM_2");
    TBlockTags tags;
    TBlockWriter writer;
    WriteListRecord(writer, tags, list);
    EXPECT_EQ(writer.GetBytes(), I("LIS") + I("PID") + N4(6) + I("CAP") + I("Setpoints") +
                                     I("COM") + I("what the panel shows") + I("LISNAM") +
                                     I("SETPOINTS_OF_ROOM_2") + I("END"));
    TParList back;
    TBlockReader reader(std::string_view(writer.GetBytes()).substr(4));
    ASSERT_TRUE(ReadListRecord(reader, tags, back));
    EXPECT_EQ(back.GetPID(), 0);
    EXPECT_EQ(back.GetCaption(), "");
    EXPECT_EQ(back.GetComment(), "what the panel shows");
    EXPECT_EQ(back.GetListName(), "SETPOINTS_OF_ROO");
}

// PAR is written only while a parameter is bound, and it holds the parameter's name.
TEST_F(BlockRecords, TerminalRecordNamesItsBoundParameter) {
    TBlockTags tags;
    auto element = MakePar(ioInput, ptBool, "DI[2]");
    TTerminal terminal;
    terminal.SetTermName("X4");
    terminal.SetArrName("DI");
    TBlockWriter unbound;
    WriteTerminalRecord(unbound, tags, terminal);
    EXPECT_EQ(unbound.GetBytes(), I("TER") + I("NAM") + I("X4") + I("ARR") + I("DI") + I("END"));
    ASSERT_TRUE(terminal.SetParameter(element.get()));
    TBlockWriter bound;
    WriteTerminalRecord(bound, tags, terminal);
    EXPECT_EQ(bound.GetBytes(),
              I("TER") + I("NAM") + I("X4") + I("ARR") + I("DI") + I("PAR") + I("DI[2]") + I("END"));

    TTerminal back;
    TBlockReader reader(std::string_view(bound.GetBytes()).substr(4));
    ASSERT_TRUE(ReadTerminalRecord(reader, tags, back));
    EXPECT_EQ(back.GetTermName(), "X4");
    EXPECT_EQ(back.GetArrName(), "DI");
    EXPECT_EQ(back.GetLoadedParName(), "DI[2]");
    // Reading restores just the name; the terminal has no parameter until one is looked up by that
    // name and set.
    EXPECT_EQ(back.GetParameter(), nullptr);
}

}  // namespace
