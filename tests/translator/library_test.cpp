/*
 * Checks how library descriptions and interface files are read, which entries remain after
 * loading, and which texts the library writes. Small XML documents are built in memory, and
 * TLibraryFixture writes them to a folder and loads library.20.xml from there. Interface files are
 * read in a later step, by LoadInterface for one entry or by LoadInterfaces for a list, which
 * keeps only entries marked as used. Written and called marks stay in the library between calls,
 * so the text tests clear them where they need a fresh start.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/testname.h"
#include "tests/translator/fixture.h"
#include "translator/library.h"
#include "xml/xmlreader.h"

namespace {

using gorlixtest::Document;
using gorlixtest::TFiles;
using gorlixtest::TLibraryFixture;

// A library of one function entry F whose interface file holds body.
TFiles OneInterface(const std::string& body) {
    // The description itself stays valid whatever body holds, so a refusal can come only from
    // reading f.xml.
    return {{"library.20.xml", Document("<r><T><N>F</N><T>f.xml</T></T></r>")},
            {"f.xml", Document("<r>" + body + "</r>")}};
}

// One interface body and the outcome expected of it. The body is what stands inside the root
// element, as OneInterface adds the root.
struct InterfaceCase {
    const char* name;
    const char* body;
    // Otherwise a piece of the expected message; it is searched for, not compared as a whole.
    const char* refusal;  // nullptr: the interface is taken
};

// GoogleTest finds this overload through the type's namespace and shows the case name instead of
// the raw bytes of the struct.
void PrintTo(const InterfaceCase& c, std::ostream* os) {
    *os << c.name;
}

class GorlixInterfaceValidation : public ::testing::TestWithParam<InterfaceCase> {};

// One bad field refuses the whole file: the error must name both the field and the file, and the
// entry is left without an interface rather than with a partly filled one.
TEST_P(GorlixInterfaceValidation, TakesOrRefusesTheWholeFile) {
    const auto& c = GetParam();
    TLibraryFixture fixture(OneInterface(c.body));
    // Loading the description does not open f.xml, so this has to succeed for the refused bodies
    // too.
    ASSERT_TRUE(fixture.LoadResult().Ok()) << fixture.LoadResult().Error;
    TLibraryItem* entry = fixture.Library().FindEntry("F", TLibList::Functions);
    ASSERT_NE(entry, nullptr);
    TResult loaded = entry->LoadInterface(fixture.Folder());
    if (c.refusal == nullptr) {
        EXPECT_TRUE(loaded.Ok()) << loaded.Error;
        EXPECT_NE(entry->GetInterface(), nullptr);
    } else {
        EXPECT_FALSE(loaded.Ok());
        EXPECT_NE(loaded.Error.find(c.refusal), std::string::npos) << loaded.Error;
        // The message has to lead back to the file, since a library has many of them.
        EXPECT_NE(loaded.Error.find("f.xml"), std::string::npos) << loaded.Error;
        EXPECT_EQ(entry->GetInterface(), nullptr) << "a refused file leaves no interface";
    }
}

// The rows pin where letter case matters. IO, TYPE and OPTION words are taken in lower case, as
// are flags, so "int" passes; PORTABILITY, PLACE and FILE words must match exactly, so "any",
// "beg" and "c" are refused. An element with an unknown name is skipped, while an unknown word in
// a known element is an error.
INSTANTIATE_TEST_SUITE_P(
    Fields, GorlixInterfaceValidation,
    ::testing::Values(
        InterfaceCase{"IoLowerCase", "<P><N>A</N><O>output</O></P>", nullptr},
        InterfaceCase{"IoUnknown", "<P><N>A</N><O>INOUT</O></P>", "IO \"INOUT\""},
        InterfaceCase{"TypeLowerCase", "<P><N>A</N><T>int</T></P>", nullptr},
        InterfaceCase{"TypeEveryKeyword",
                      "<P><T>BOOL</T></P><P><T>INT</T></P><P><T>FLOAT</T></P><P><T>TIME</T></P>"
                      "<P><T>DATE</T></P><P><T>BOOLARR</T></P><P><T>INTARR</T></P>"
                      "<P><T>FLOATARR</T></P><P><T>TIMEARR</T></P><P><T>DATEARR</T></P>"
                      "<P><T>STRING</T></P><P><T>PWM</T></P><S><T>PWM2</T></S>",
                      nullptr},
        InterfaceCase{"TypeUnknown", "<P><N>A</N><T>DOUBLE</T></P>", "TYPE \"DOUBLE\""},
        InterfaceCase{"StaticTypeUnknown", "<S><N>A</N><T>LONG</T></S>", "TYPE \"LONG\""},
        InterfaceCase{"FlagNotAWord", "<P><N>A</N><V>yes</V></P>",
                      "a flag is not TRUE, FALSE, 1 or 0"},
        InterfaceCase{"FlagWords", "<P><N>A</N><V>true</V><A>0</A><R>FALSE</R><S>1</S></P>",
                      nullptr},
        InterfaceCase{"PortabilityExact", "<B><T>ANY</T></B>", nullptr},
        InterfaceCase{"PortabilityLowerCase", "<B><T>any</T></B>", "PORTABILITY TYPE \"any\""},
        InterfaceCase{"PortabilityUnknown", "<B><T>SOME</T></B>", "PORTABILITY TYPE \"SOME\""},
        InterfaceCase{"SourceWithoutCode", "<W><D>TRUE</D></W>", "SOURCE without CODE"},
        InterfaceCase{"DirectiveWithoutContain", "<X><P>BEG</P></X>", "without CONTAIN"},
        InterfaceCase{"DirectivePlaceLowerCase", "<X><C>x</C><P>beg</P></X>", "PLACE \"beg\""},
        InterfaceCase{"DirectiveFileUnknown", "<X><C>x</C><F>CH</F></X>", "FILE \"CH\""},
        InterfaceCase{"DirectiveFileLowerCase", "<X><C>x</C><F>c</F></X>", "FILE \"c\""},
        InterfaceCase{"DirectiveEveryWord",
                      "<X><C>a</C><P>END</P><F>NONE</F></X><X><C>b</C><F>H</F></X>"
                      "<X><C>c</C><F>BOTH</F></X><X><C>d</C><F>C</F></X>",
                      nullptr},
        InterfaceCase{"UnitWithoutName", "<R><B>A</B><E>Z</E></R>", "PROGUNIT without NAME"},
        InterfaceCase{"UnitWithoutBegin", "<R><N>U</N><E>Z</E></R>", "without BEGIN"},
        InterfaceCase{"UnitWithoutEnd", "<R><N>U</N><B>A</B></R>", "without END"},
        InterfaceCase{"OptionLowerCase", "<R><N>U</N><B>A</B><E>Z</E><O><T>directcopy</T></O></R>",
                      nullptr},
        InterfaceCase{"OptionUnknown", "<R><N>U</N><B>A</B><E>Z</E><O><T>FASTCOPY</T></O></R>",
                      "OPTION TYPE \"FASTCOPY\""},
        InterfaceCase{"OptionWithoutType", "<R><N>U</N><B>A</B><E>Z</E><O></O></R>",
                      "OPTION without TYPE"},
        InterfaceCase{"UnknownElementsSkipped", "<ZZ>1</ZZ><P><N>A</N><q>7</q></P>", nullptr}),
    NameFrom<&InterfaceCase::name>);

// The description loads although the file it names is absent; the error appears only when the
// interface is asked for.
TEST(GorlixInterfaceValidation, AMissingFileLeavesNoInterface) {
    TLibraryFixture fixture(
        {{"library.20.xml", Document("<r><T><N>F</N><T>gone.xml</T></T></r>")}});
    TLibraryItem* entry = fixture.Library().FindEntry("F", TLibList::Functions);
    TResult loaded = entry->LoadInterface(fixture.Folder());
    EXPECT_NE(loaded.Error.find("gone.xml: cannot be opened"), std::string::npos) << loaded.Error;
    EXPECT_EQ(entry->GetInterface(), nullptr);
}

// Q and QUANT are different fields although one name begins like the other. With Q alone, 5 goes
// to ZFTemp and quant keeps its default 4; with QUANT alone, 6 goes to quant and ZFTemp stays 0.
TEST(GorlixInterfaceFields, QSetsZfTempAndQuantNeedsItsFullName) {
    struct Row {
        const char* body;
        int zftemp;
        int quant;
    };
    for (const Row& row : {Row{"<Q>5</Q><QUANT>8</QUANT>", 5, 8}, Row{"<Q>5</Q>", 5, 4},
                           Row{"<QUANT>6</QUANT>", 0, 6}}) {
        // Each row gets a fixture of its own, so no value from the row before can remain in the
        // interface.
        TLibraryFixture fixture(OneInterface(row.body));
        TLibraryItem* entry = fixture.Library().FindEntry("F", TLibList::Functions);
        ASSERT_TRUE(entry->LoadInterface(fixture.Folder()).Ok());
        EXPECT_EQ(entry->GetInterface()->GetZFTemp(), row.zftemp) << row.body;
        EXPECT_EQ(entry->GetInterface()->GetQuant(), row.quant) << row.body;
    }
}

// A parameter with only a name is an input of type FLOAT that is an argument of the call, with the
// other flags off. B shows that lower-case words reach the same values as upper-case ones.
TEST(GorlixInterfaceFields, DefaultsOfADeclaration) {
    TLibraryFixture fixture(OneInterface("<P><N>A</N></P><P><N>B</N><O>output</O><T>time</T></P>"));
    TLibraryItem* entry = fixture.Library().FindEntry("F", TLibList::Functions);
    ASSERT_TRUE(entry->LoadInterface(fixture.Folder()).Ok());
    const TLibraryPar* a = entry->GetInterface()->FindParameter("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Direction(), TIODirection::INPUT);
    EXPECT_EQ(a->Type(), TLibParType::FLOAT);
    EXPECT_TRUE(a->IsTake());
    EXPECT_FALSE(a->IsRet() || a->IsByVal() || a->IsStored() || a->IsRetain());
    const TLibraryPar* b = entry->GetInterface()->FindParameter("B");
    EXPECT_EQ(b->Direction(), TIODirection::OUTPUT);
    EXPECT_EQ(b->Type(), TLibParType::TIME);
}

// Two number bases meet in one element: F and X are read as hexadecimal and C as decimal. So 8000
// gives 0x8000, which is 32768, the same value as the decimal C, and ff gives 255.
TEST(GorlixInterfaceFields, LinkDefaultsAndHexFields) {
    TLibraryFixture fixture(OneInterface("<F><F>8000</F><C>32768</C><X>ff</X></F><F><C>1</C></F>"));
    TLibraryItem* entry = fixture.Library().FindEntry("F", TLibList::Functions);
    ASSERT_TRUE(entry->LoadInterface(fixture.Folder()).Ok());
    const TLink* link = entry->GetInterface()->GetLink();
    // GetLink gives the first of the two links; taking the second would show a code size of 1.
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->FCodeLoc, 0x8000);
    EXPECT_EQ(link->FCodeSize, 32768);
    EXPECT_EQ(link->FCode, 0xff);
    // Locations left out read as -1, which keeps them apart from a real location 0.
    EXPECT_EQ(link->FParsLoc, -1);
    EXPECT_EQ(link->FDefaultsLoc, -1);
}

// The default source is the first one flagged so: "aux" comes earlier but has no flag, and "late"
// has the flag but comes after "main". A unit takes the source it names, and falls back on the
// default when it names none or one that does not exist.
TEST(GorlixInterfaceFields, DefaultSourceAndUnitSources) {
    TLibraryFixture fixture(OneInterface(R"(
<W><C>aux</C></W><W><C>main</C><D>TRUE</D></W><W><C>late</C><D>TRUE</D></W>
<R><N>U1</N><B>A</B><E>Z</E><S>aux</S></R>
<R><N>U2</N><B>A</B><E>Z</E></R>
<R><N>U3</N><B>A</B><E>Z</E><S>nowhere</S><O><T>DIRECTCOPY</T></O></R>)"));
    TLibraryItem* entry = fixture.Library().FindEntry("F", TLibList::Functions);
    ASSERT_TRUE(entry->LoadInterface(fixture.Folder()).Ok());
    const TLibInterface& face = *entry->GetInterface();
    ASSERT_NE(face.GetDefaultSource(), nullptr);
    EXPECT_STREQ(face.GetDefaultSource()->GetCode(), "main");
    EXPECT_STREQ(face.ProgUnits().At(0)->GetSource()->GetCode(), "aux");
    EXPECT_STREQ(face.ProgUnits().At(1)->GetSource()->GetCode(), "main");
    // U3 names "nowhere", which is not among the sources, so the default steps in without an
    // error.
    EXPECT_STREQ(face.ProgUnits().At(2)->GetSource()->GetCode(), "main");
    EXPECT_FALSE(face.ProgUnits().At(1)->HasDirectCopy());
    EXPECT_TRUE(face.ProgUnits().At(2)->HasDirectCopy());
}

// Without a PORTABILITY element an interface fits both devices. ANY and NONE decide alone,
// whatever devices are listed beside them; CUSTOM goes by the list, and so does an element without
// a type, as the PLC-S row shows. The empty P in that row adds no device and does no harm.
TEST(GorlixInterfaceFields, PortabilityAndSpecialLists) {
    struct Row {
        const char* body;
        bool plcm;
        bool plcs;
    };
    const Row rows[] = {
        {"", true, true},
        {"<B><T>ANY</T><P><T>NONE-OF-THEM</T></P></B>", true, true},
        {"<B><T>NONE</T><P><T>PLC-M</T></P></B>", false, false},
        {"<B><T>CUSTOM</T><P><T>PLC-M</T></P></B>", true, false},
        {"<B><P><T>PLC-S</T></P><P/></B>", false, true},
        // Only the first PORTABILITY counts.
        {"<B><T>NONE</T></B><B><T>ANY</T></B>", false, false},
    };
    for (const Row& row : rows) {
        TLibraryFixture fixture(OneInterface(row.body));
        TLibraryItem* entry = fixture.Library().FindEntry("F", TLibList::Functions);
        ASSERT_TRUE(entry->LoadInterface(fixture.Folder()).Ok()) << row.body;
        EXPECT_EQ(entry->GetInterface()->Portable("PLC-M"), row.plcm) << row.body;
        EXPECT_EQ(entry->GetInterface()->Portable("PLC-S"), row.plcs) << row.body;
    }

    TLibraryFixture fixture(OneInterface("<A>AL</A><I>AR</I><w>WA</w>"));
    TLibraryItem* entry = fixture.Library().FindEntry("F", TLibList::Functions);
    ASSERT_TRUE(entry->LoadInterface(fixture.Folder()).Ok());
    const TLibInterface& face = *entry->GetInterface();
    EXPECT_TRUE(face.IsSpecialList("AL"));
    EXPECT_TRUE(face.IsSpecialList("AR"));
    EXPECT_TRUE(face.IsSpecialList("WA"));
    // Names are compared with case, so "al" is not "AL"; an empty or null name is simply not
    // special.
    EXPECT_FALSE(face.IsSpecialList("al"));
    EXPECT_FALSE(face.IsSpecialList(""));
    EXPECT_FALSE(face.IsSpecialList(nullptr));
}

// One library description and its outcome. Unlike an interface case, body is the whole document
// with its root, so that the root's name can vary too.
struct LibraryCase {
    const char* name;
    const char* body;
    // A piece of the expected error, or nullptr when the description has to load.
    const char* refusal;
};

void PrintTo(const LibraryCase& c, std::ostream* os) {
    *os << c.name;
}

class GorlixLibraryLoad : public ::testing::TestWithParam<LibraryCase> {};

// Include cycles are found while the description loads, before any interface file is needed; none
// of the files named in these cases is written.
TEST_P(GorlixLibraryLoad, RefusesCyclesAndBadFlags) {
    const auto& c = GetParam();
    TLibraryFixture fixture({{"library.20.xml", Document(c.body)}});
    if (c.refusal == nullptr) {
        EXPECT_TRUE(fixture.LoadResult().Ok()) << fixture.LoadResult().Error;
    } else {
        EXPECT_FALSE(fixture.LoadResult().Ok());
        EXPECT_NE(fixture.LoadResult().Error.find(c.refusal), std::string::npos)
            << fixture.LoadResult().Error;
    }
}

// The message names only the cycle: for S -> A -> B -> C -> A the chain starts at A and leaves S
// out. In the diamond D is reached through both B and C, which is allowed, as a cycle needs an
// entry met again on its own path. Includes name functions, so device A including A means the
// function A and closes no cycle.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, GorlixLibraryLoad,
    ::testing::Values(
        LibraryCase{"SelfInclude", "<r><T><N>A</N><C><F>A</F></C></T></r>",
                    "INCLUDE cycle: A -> A"},
        LibraryCase{"TwoCycle",
                    "<r><T><N>A</N><C><F>B</F></C></T><T><N>B</N><C><F>A</F></C></T></r>",
                    "INCLUDE cycle: A -> B -> A"},
        LibraryCase{"CycleBehindAChain",
                    "<r><T><N>S</N><C><F>A</F></C></T><T><N>A</N><C><F>B</F></C></T>"
                    "<T><N>B</N><C><F>C</F></C></T><T><N>C</N><C><F>A</F></C></T></r>",
                    "INCLUDE cycle: A -> B -> C -> A"},
        LibraryCase{"DeviceIncludesACycle",
                    "<r><D><N>D</N><C><F>A</F></C></D><T><N>A</N><C><F>B</F></C></T>"
                    "<T><N>B</N><C><F>A</F></C></T></r>",
                    "INCLUDE cycle"},
        LibraryCase{
            "DiamondIsNoCycle",
            "<r><T><N>A</N><C><F>B</F></C><C><F>C</F></C></T>"
            "<T><N>B</N><C><F>D</F></C></T><T><N>C</N><C><F>D</F></C></T><T><N>D</N></T></r>",
            nullptr},
        LibraryCase{"MissingIncludeIgnored", "<r><T><N>A</N><C><F>GONE</F></C></T></r>", nullptr},
        LibraryCase{"DeviceNamedLikeAFunction",
                    "<r><T><N>A</N></T><D><N>A</N><C><F>A</F></C></D></r>", nullptr},
        LibraryCase{"IndependentNotAWord", "<r><T><N>A</N><C><F>B</F><D>maybe</D></C></T></r>",
                    "a flag is not TRUE, FALSE, 1 or 0"},
        LibraryCase{"FullNames",
                    "<LIBRARY><ITEM><NAME>A</NAME><INTERFACE>a.xml</INTERFACE></ITEM>"
                    "<DEVICE><NAME>D</NAME></DEVICE></LIBRARY>",
                    nullptr}),
    NameFrom<&LibraryCase::name>);

// Goes through two failures on one path: first the file is absent, then it exists but is no XML.
// Each has its own message, and neither leaves a library behind.
TEST(GorlixLibraryLoad, NamesTheFileThatCannotBeRead) {
    gorlixtest::TTempDir dir;
    std::unique_ptr<TLibrary> library;
    TResult missing = TLibrary::Load(dir.Path() + "library.20.xml", library);
    EXPECT_NE(missing.Error.find("library.20.xml: cannot be opened"), std::string::npos)
        << missing.Error;
    gorlixtest::WriteText(dir.Path() + "library.20.xml", "no document here");
    TResult broken = TLibrary::Load(dir.Path() + "library.20.xml", library);
    EXPECT_NE(broken.Error.find("not a complete XML document"), std::string::npos) << broken.Error;
    EXPECT_EQ(library, nullptr);
}

// Every cut of the description at the end of a tag, closed by the tags still
// open, is a well-formed document that reaches the loader: it loads with every
// entry whose name was complete, or fails saying why and gives no library.
TEST(GorlixLibraryLoad, EveryCutDescriptionKeepsItsCompleteEntriesOrSaysWhy) {
    const std::string text = gorlixtest::StandardLibrary()["library.20.xml"];
    // The tags open at the present position, outermost first. Closing them in reverse order is
    // what makes a cut text well-formed again.
    std::vector<std::string> open;
    // Entries whose name has been closed so far, with the list each belongs to. It only grows, so
    // each later cut is checked against the earlier names as well.
    std::vector<std::pair<std::string, TLibList>> named;
    std::size_t nameStart = 0;
    int reached = 0;
    int loaded = 0;
    for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        // The text has no attributes with ">" in them and no comments, so the next ">" ends the
        // tag.
        const std::size_t end = text.find('>', at);
        ASSERT_NE(end, std::string::npos);
        const std::string tag = text.substr(at + 1, end - at - 1);
        // The XML declaration is no element; it must not be put among the open tags, as nothing
        // closes it.
        if (tag[0] == '?') continue;
        if (tag[0] == '/') {
            // An entry's name: r, then T (function) or D (device), then N.
            if (tag == "/N" && open.size() == 3)
                named.emplace_back(text.substr(nameStart, at - nameStart),
                                   open[1] == "T" ? TLibList::Functions : TLibList::Devices);
            open.pop_back();
        } else {
            open.push_back(tag);
            // Where the text of the element just opened begins; when "/N" follows, the span from
            // here to it is the name.
            nameStart = end + 1;
        }
        // After the first N is opened, for instance, the text ends in "<r><T><N>" and the loop
        // adds "</N></T></r>", so the loader sees an entry with an empty name.
        std::string document = text.substr(0, end + 1);
        for (auto tagName = open.rbegin(); tagName != open.rend(); ++tagName)
            document += "</" + *tagName + ">";

        std::istringstream in(document);
        std::unique_ptr<TXMLElement, void (*)(TXMLElement*)> root(TXMLElement::Read(in),
                                                                  &TXMLElement::Free);
        // Proves that the cut was closed properly; otherwise the XML reader would refuse it and
        // the loader would not be tested.
        ASSERT_NE(root, nullptr) << document;
        ++reached;
        std::unique_ptr<TLibrary> library;
        TResult result = TLibrary::FromElement(root.get(), "./", library);
        // Either outcome is accepted, but a refusal must carry a reason and must not hand out a
        // half-built library.
        if (!result.Ok()) {
            EXPECT_FALSE(result.Error.empty()) << document;
            EXPECT_EQ(library, nullptr) << document;
            continue;
        }
        ++loaded;
        ASSERT_NE(library, nullptr) << document;
        for (const auto& [name, list] : named)
            EXPECT_NE(library->FindEntry(name, list), nullptr) << name << " in\n" << document;
    }
    // Six functions and three devices. The three counts keep the test from passing without having
    // checked anything, for example if the scan stopped early or the loader refused each cut.
    EXPECT_EQ(named.size(), 9u);
    EXPECT_GT(reached, 40);
    EXPECT_GT(loaded, 0);
}

// Marking A reaches B through its include and C through B; the missing GONE is passed over. LONELY
// and DEV are not reached and are gone after loading, which leaves A, B and C. B's file is
// refused, yet its entry stays, so a bad interface is not the same as an unused entry.
TEST(GorlixLibraryUse, MarkingAnEntryMarksWhatItIncludesAndTheRestIsDropped) {
    TLibraryFixture fixture({
        {"library.20.xml",
         Document("<r><T><N>A</N><T>a.xml</T><C><F>B</F></C><C><F>GONE</F></C></T>"
                  "<T><N>B</N><T>b.xml</T><C><F>C</F></C></T><T><N>C</N><T>c.xml</T></T>"
                  "<T><N>LONELY</N><T>a.xml</T></T><D><N>DEV</N><T>a.xml</T></D></r>")},
        {"a.xml", Document("<r/>")},
        {"b.xml", Document("<r><B><T>WRONG</T></B></r>")},
        {"c.xml", Document("<r/>")},
    });
    TLibrary& library = fixture.Library();
    // Marking has to come before loading, because loading decides by the marks which entries to
    // keep.
    library.MarkUsed(library.FindEntry("A", TLibList::Functions));
    library.LoadInterfaces(TLibList::Functions);
    // Devices are loaded as well, though none is marked, so that DEV is dropped.
    library.LoadInterfaces(TLibList::Devices);

    EXPECT_NE(library.FunctionInterface("A"), nullptr);
    EXPECT_NE(library.FindEntry("B", TLibList::Functions), nullptr);
    EXPECT_EQ(library.FunctionInterface("B"), nullptr) << "refused file, entry stays without";
    EXPECT_NE(library.FunctionInterface("C"), nullptr) << "included two steps down";
    EXPECT_EQ(library.FindEntry("LONELY", TLibList::Functions), nullptr);
    EXPECT_EQ(library.FindEntry("DEV", TLibList::Devices), nullptr);
    EXPECT_EQ(library.Items().GetCount(), 3);
}

// Functions and devices are looked up separately, so one name may stand in both lists. Among two
// functions named A the earlier one wins, and the later is no error.
TEST(GorlixLibraryUse, FindEntryTakesTheFirstOfANameInItsOwnList) {
    TLibraryFixture fixture(
        {{"library.20.xml",
          Document("<r><T><N>A</N><T>first.xml</T></T><T><N>A</N><T>second.xml</T></T>"
                   "<D><N>A</N><T>device.xml</T></D></r>")}});
    TLibrary& library = fixture.Library();
    EXPECT_STREQ(library.FindEntry("A", TLibList::Functions)->GetInterfaceFile(), "first.xml");
    EXPECT_STREQ(library.FindEntry("A", TLibList::Devices)->GetInterfaceFile(), "device.xml");
    EXPECT_EQ(library.FindEntry("a", TLibList::Functions), nullptr);
    // The cast gives the null a definite type for the call; a null name finds nothing.
    EXPECT_EQ(library.FindEntry(static_cast<const char*>(nullptr), TLibList::Functions), nullptr);
}

// Functions TOP -> (MID1, MID2) -> LEAF; OTHER is of another unit. Each C
// text names its function.
TFiles TextLibrary() {
    // LEAF names its files with a backslash while they are written under "sub/", so the tests also
    // cover the change of separator. NOTEXT names a C file that is left out on purpose. MID2 is
    // included by TOP without the independent flag, unlike MID1 and OTHER.
    return {
        {"library.20.xml",
         Document("<r><T><N>TOP</N><T>top.xml</T><C><F>MID1</F><D>TRUE</D></C><C><F>MID2</F></C>"
                  "<C><F>OTHER</F><D>1</D></C></T>"
                  "<T><N>MID1</N><T>mid1.xml</T><C><F>LEAF</F><D>TRUE</D></C></T>"
                  "<T><N>MID2</N><T>mid2.xml</T><C><F>LEAF</F><D>TRUE</D></C></T>"
                  "<T><N>LEAF</N><T>sub\\leaf.xml</T></T>"
                  "<T><N>OTHER</N><T>other.xml</T></T>"
                  "<T><N>NOTEXT</N><T>notext.xml</T></T></r>")},
        {"top.xml", Document("<r><M>top.c</M><U>MAIN</U></r>")},
        {"mid1.xml", Document("<r><M>mid1.c</M><U>MAIN</U>"
                              "<P><N>A</N><O>OUTPUT</O><T>INT</T></P><P><N>B</N></P></r>")},
        {"mid2.xml", Document("<r><M>mid2.c</M><U>MAIN</U></r>")},
        {"sub/leaf.xml", Document("<r><M>sub\\leaf.c</M><U>MAIN</U>"
                                  "<P><N>Q</N><O>OUTPUT</O><T>BOOL</T></P>"
                                  "<P><N>R</N><A>FALSE</A></P><P><N>S</N><T>TIME</T></P></r>")},
        {"other.xml", Document("<r><M>other.c</M><U>SLOW</U>"
                               "<P><N>X</N><O>OUTPUT</O><T>FLOAT</T></P></r>")},
        {"notext.xml", Document("<r><M>missing.c</M><U>MAIN</U></r>")},
        {"top.c", "top();"},
        {"mid1.c", "mid1();"},
        {"mid2.c", "mid2();"},
        {"sub/leaf.c", "leaf();"},
        {"other.c", "other();"},
    };
}

// Gives each test a freshly loaded library with its function interfaces in place. GoogleTest
// builds a new object per test, so marks set by one test do not reach another.
class GorlixLibraryTexts : public ::testing::Test {
  protected:
    void SetUp() override {
        TLibrary& library = Fixture.Library();
        // Without the marks LoadInterfaces would drop the entries and there would be no texts to
        // write.
        for (const auto& item : library.Items()) library.MarkUsed(item.get());
        library.LoadInterfaces(TLibList::Functions);
    }
    // A null unit takes texts of whatever unit; a name limits the output to that unit.
    std::string Implementation(const char* name, const char* unit) {
        std::ostringstream out;
        Fixture.Library().WriteImplementation(name, unit, out);
        return out.str();
    }
    std::string IndependentCalls(const char* name, const char* unit) {
        std::ostringstream out;
        Fixture.Library().WriteIndependentCalls(name, out, unit);
        return out.str();
    }
    TLibraryFixture Fixture{TextLibrary()};
};

// The walk goes down the includes before it writes the function itself, so a text stands behind
// those it needs. TOP leads to MID1 and then LEAF, giving leaf, mid1; MID2 finds LEAF already
// written and adds only mid2; then come other and top.
TEST_F(GorlixLibraryTexts, IncludesComeFirstAndEachTextOnceUntilCleared) {
    Fixture.Library().ClearWritten();
    EXPECT_EQ(Implementation("TOP", nullptr), "leaf();\nmid1();\nmid2();\nother();\ntop();\n");
    // MID2 and its include LEAF were both written by the call for TOP, so nothing is left until
    // the marks are cleared.
    EXPECT_EQ(Implementation("MID2", nullptr), "");
    Fixture.Library().ClearWritten();
    EXPECT_EQ(Implementation("MID2", nullptr), "leaf();\nmid2();\n");
}

// The walk still passes through functions of other units, which is how OTHER is reached from TOP,
// a function of MAIN. A text kept out is not marked as written: the second call, without clearing,
// still gives the four MAIN texts.
TEST_F(GorlixLibraryTexts, AUnitNameKeepsTextsOfOtherUnitsOut) {
    Fixture.Library().ClearWritten();
    EXPECT_EQ(Implementation("TOP", "SLOW"), "other();\n");
    EXPECT_EQ(Implementation("TOP", "MAIN"), "leaf();\nmid1();\nmid2();\ntop();\n");
}

// The entry counts as written even though its C file could not be found, and the output stays
// empty.
TEST_F(GorlixLibraryTexts, AMissingTextIsLeftOutAndUnknownNamesWriteNothing) {
    Fixture.Library().ClearWritten();
    EXPECT_EQ(Implementation("NOTEXT", nullptr), "");
    EXPECT_TRUE(Fixture.Library().FindEntry("NOTEXT", TLibList::Functions)->IsWritten());
    EXPECT_EQ(Implementation("NOBODY", nullptr), "");
}

// Arguments follow the parameters: an output passes the address of the blank of its type and an
// input passes 0, so MID1 with an INT output and one input gives "(&IINTBLANK,0)". LEAF's R is no
// argument and is left out. A call stands before those of its own includes, the reverse of the
// order of the texts.
TEST_F(GorlixLibraryTexts, IndependentCallsPassBlanksAndAreWrittenOncePerClearing) {
    Fixture.Library().ClearCalled();
    // MID1 and LEAF are independent; LEAF is met twice, through MID1 and MID2;
    // OTHER is independent but of another unit.
    EXPECT_EQ(IndependentCalls("TOP", "MAIN"), "_MID1(&IINTBLANK,0);\n_LEAF(&BBOOLBLANK,0);\n");
    EXPECT_EQ(IndependentCalls("TOP", "MAIN"), "");
    // OTHER is still written here, so the calls for MAIN did not mark it as called.
    EXPECT_EQ(IndependentCalls("TOP", "SLOW"), "_OTHER(&FFLOATBLANK);\n");
    Fixture.Library().ClearCalled();
    // Only included functions are written, not the one asked for: MID2 itself is missing and its
    // independent include LEAF appears.
    EXPECT_EQ(IndependentCalls("MID2", "MAIN"), "_LEAF(&BBOOLBLANK,0);\n");
}

}  // namespace
