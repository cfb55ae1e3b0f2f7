/*
 * Tests the mapping between C++ objects and XML: a class lists rows that tie element names to its
 * members, and both reading and writing run over these rows. TSample has a row of each kind and
 * serves most tests; Write turns an object into a string and Read makes an object from one. Two
 * tables of cases cover the kinds in each direction, and the tests after them cover ownership,
 * memory, name matching, rows that differ between objects, and files replaced as a whole. Written
 * documents are compared byte for byte, so a change of row order, line breaks or number format
 * shows here.
 */
#include "xml/xmlparent.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include "tests/xml/xmltestutils.h"
#include "xml/xmlreader.h"

namespace {

// A mapped class with a row of every kind, a '?' row and short names that
// differ only in case.
class TSample : public TXMLParent {
  public:
    static TSample* Create() { return Make<TSample>(); }
    static void Free(TSample* sample) { delete sample; }
    // Each row joins a full name, a one-character short name and the address of a member of this
    // very object. The writer uses the short name and keeps the order of the rows, while the
    // reader accepts either name. A '?' means that there is no short name, so NOTE is written in
    // full.
    void DefineFields() override {
        const TXMLFieldDesc rows[] = {
            FieldString("HOST", 'H', &FHost),
            FieldBool("SECURE", 'Y', &FSecure),
            FieldInt("PORT", 'R', &FPort),
            FieldHex("CODE", 'X', &FCode),
            FieldFloat("RATE", 'F', &FRate),
            FieldStringList("PATH", 'P', &FPaths),
            FieldObjectList<TSample>("ITEM", 'T', &FItems),
            FieldString("NOTE", '?', &FNote),
            FieldString("LOWER", 'l', &FLower),
            FieldString("UPPER", 'L', &FUpper),
        };
        // The array is local, so RegisterFields has to take over what it needs before it returns.
        RegisterFields(rows);
    }
    // Called as part of a read; a test sets FRefuse to have an object rejected although its rows
    // were read.
    bool Validate() override { return !FRefuse; }

    // Tells no value from an empty text: without a value the row is left out, while an empty text
    // is written as an empty element.
    TOwnedString FHost;
    bool FSecure = false;
    int32_t FPort = 0;
    int32_t FCode = 0;
    float FRate = 0;
    TPtrList FPaths;
    TPtrList FItems;
    TOwnedString FNote;
    TOwnedString FLower;
    TOwnedString FUpper;
    bool FRefuse = false;
};

using SamplePtr = TObjectPtr<TSample>;

std::string Write(TXMLParent& object) {
    std::ostringstream out;
    // A failed write is reported here, and the text written so far is still returned for the
    // comparison.
    EXPECT_TRUE(object.WriteXml(out));
    return out.str();
}

SamplePtr Read(const std::string& document) {
    return ReadObject<TSample>(document);
}

// Ends with the opening root tag, so a test adds only the rows and the closing tag.
const std::string kHeader = "<?xml version='1.0' ?>\n<r>";

TEST(Writer, TheDocumentByteForByte) {
    SamplePtr sample(TSample::Create(), TSample::Free);
    AssignString("a<b", &sample->FHost);
    sample->FPort = 80;
    // HOST comes first because its row does. Strings without a value and empty lists leave no
    // trace, but the flag and the numbers are written even at their defaults.
    EXPECT_EQ(Write(*sample), kHeader +
                                  "\n<H>a&lt;b</H>\n<Y>FALSE</Y>\n<R>80</R>\n<X>0</X>\n<F>0</F>"
                                  "</r>");
}

TEST(Writer, EscapesOnTheirOwn) {
    std::ostringstream out;
    WriteEscaped(out, "<a&b>c");
    // A null text has to add nothing, which the comparison below shows together with the first
    // call.
    WriteEscaped(out, nullptr);
    EXPECT_EQ(out.str(), "&lt;a&amp;b&gt;c");
}

// The function prepares a fresh sample, and the string is what must then stand between the opening
// and the closing root tag.
struct WriteCase {
    const char* label;
    std::function<void(TSample&)> set;
    std::string fields;  // what the document holds beyond the scalar rows
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.label;
}

class WriterKinds : public ::testing::TestWithParam<WriteCase> {};

// The scalar rows always write; Y, R, X, F at their defaults.
std::string Scalars(const std::string& host, const std::string& y = "FALSE",
                    const std::string& r = "0", const std::string& x = "0",
                    const std::string& f = "0") {
    // The host part brings its own line break and tags, because that row is missing when the
    // string has no value. Lists and the later strings are appended by the caller, as their rows
    // follow the scalar ones.
    return host + "\n<Y>" + y + "</Y>\n<R>" + r + "</R>\n<X>" + x + "</X>\n<F>" + f + "</F>";
}

TEST_P(WriterKinds, WritesTheRow) {
    SamplePtr sample(TSample::Create(), TSample::Free);
    GetParam().set(*sample);
    EXPECT_EQ(Write(*sample), kHeader + GetParam().fields + "</r>");
}

// Floats get six significant digits, so 1234567 becomes 1.23457e+06 while 100 stays 100. A
// negative hex value is written as its 32-bit pattern, so -1 becomes ffffffff. Quotation marks
// stay unescaped in element text. The smallest int is written as a subtraction because 2147483648
// by itself does not fit an int.
const WriteCase kWriteCases[] = {
    {"string_without_value", [](TSample&) {}, Scalars("")},
    {"empty_string", [](TSample& s) { AssignString("", &s.FHost); }, Scalars("\n<H></H>")},
    {"escaped_string", [](TSample& s) { AssignString("a&b<c>\"'", &s.FHost); },
     Scalars("\n<H>a&amp;b&lt;c&gt;\"'</H>")},
    {"flag_true", [](TSample& s) { s.FSecure = true; }, Scalars("", "TRUE")},
    {"negative_int", [](TSample& s) { s.FPort = -2147483647 - 1; },
     Scalars("", "FALSE", "-2147483648")},
    {"hex_lower_case", [](TSample& s) { s.FCode = 0xABC; }, Scalars("", "FALSE", "0", "abc")},
    {"negative_hex", [](TSample& s) { s.FCode = -1; }, Scalars("", "FALSE", "0", "ffffffff")},
    {"float_half", [](TSample& s) { s.FRate = 0.5f; }, Scalars("", "FALSE", "0", "0", "0.5")},
    {"float_hundred", [](TSample& s) { s.FRate = 100; }, Scalars("", "FALSE", "0", "0", "100")},
    {"float_small", [](TSample& s) { s.FRate = 1e-05f; }, Scalars("", "FALSE", "0", "0", "1e-05")},
    {"float_six_digits", [](TSample& s) { s.FRate = 1234567; },
     Scalars("", "FALSE", "0", "0", "1.23457e+06")},
    {"string_list",
     [](TSample& s) {
         // NewString and FreeBuffer belong together: the list gets a fresh copy along with the
         // function that frees it.
         s.FPaths.Add(NewString("a"), FreeBuffer);
         s.FPaths.Add(NewString("b<"), FreeBuffer);
     },
     Scalars("") + "\n<P>a</P>\n<P>b&lt;</P>"},
    {"object_list",
     [](TSample& s) {
         // An item is written by the same rules as the root, so the expected text nests a second
         // Scalars inside each T element.
         for (const char* host : {"x", "y"}) {
             TSample* item = TSample::Create();
             AssignString(host, &item->FHost);
             AddObject(s.FItems, item);
         }
     },
     Scalars("") + "\n<T>" + Scalars("\n<H>x</H>") + "</T>\n<T>" + Scalars("\n<H>y</H>") + "</T>"},
    {"full_name_row", [](TSample& s) { AssignString("n", &s.FNote); },
     Scalars("") + "\n<NOTE>n</NOTE>"},
    {"case_of_short_names",
     [](TSample& s) {
         // The two short names differ only in case, so folding case would mix up these two
         // members.
         AssignString("lo", &s.FLower);
         AssignString("up", &s.FUpper);
     },
     Scalars("") + "\n<l>lo</l>\n<L>up</L>"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, WriterKinds, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Writer, EncodingOnlyOnTheRoot) {
    SamplePtr sample(TSample::Create(), TSample::Free);
    // The nested object gives the writer a place where it could wrongly repeat the encoding.
    AddObject(sample->FItems, TSample::Create());
    sample->SetEncoding("Windows-1251", true);
    std::string text = Write(*sample);
    // With a start position of 0, rfind can match only at the very front, so this tests for a
    // prefix.
    EXPECT_EQ(text.rfind("<?xml version='1.0' encoding='Windows-1251' ?>\n<r>\n<Y>", 0), 0u)
        << text;
    // The word in the declaration begins at offset 20, so a hit from 30 on would be a second one.
    EXPECT_EQ(text.find("encoding", 30), std::string::npos);
}

struct ReadCase {
    const char* label;
    std::string document;
    std::function<void(const TSample&)> check;  // nullptr: the read must fail
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.label;
}

class ReaderKinds : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReaderKinds, ReadsTheRow) {
    SamplePtr sample = Read(GetParam().document);
    // A std::function made from nullptr is empty and tests as false.
    if (!GetParam().check) {
        EXPECT_FALSE(sample);
        return;
    }
    ASSERT_TRUE(sample);
    GetParam().check(*sample);
}

std::string Doc(const std::string& body) {
    return "<r>" + body + "</r>";
}

// Each kind treats odd text in its own way. An int takes the leading digits, so 12abc gives 12,
// becomes 0 without digits and stops at the int32_t limits. Hex keeps the former value when
// nothing scans, and a flag such as yes fails the whole read. Several cases set a value first, to
// tell a reset from an element that was passed over: 5 and then x1 leaves 0 in R, while 5 and then
// zz leaves 5 in X.
const ReadCase kReadCases[] = {
    {"full_and_short_names", Doc("<HOST>h</HOST><R>5</R>"),
     [](const TSample& s) {
         EXPECT_STREQ(s.FHost.Get(), "h");
         EXPECT_EQ(s.FPort, 5);
     }},
    {"attributes_map_too", "<r H=\"h\" PORT=\"7\"/>",
     [](const TSample& s) {
         EXPECT_STREQ(s.FHost.Get(), "h");
         EXPECT_EQ(s.FPort, 7);
     }},
    {"unknown_element_ignored", Doc("<Z>1</Z><ZZ>2</ZZ><H>h</H>"),
     [](const TSample& s) { EXPECT_STREQ(s.FHost.Get(), "h"); }},
    {"full_name_of_question_row", Doc("<NOTE>n</NOTE>"),
     [](const TSample& s) { EXPECT_STREQ(s.FNote.Get(), "n"); }},
    {"short_names_case_sensitive", Doc("<l>lo</l><L>up</L>"),
     [](const TSample& s) {
         EXPECT_STREQ(s.FLower.Get(), "lo");
         EXPECT_STREQ(s.FUpper.Get(), "up");
     }},
    {"last_scalar_wins", Doc("<R>1</R><R>2</R>"), [](const TSample& s) { EXPECT_EQ(s.FPort, 2); }},
    {"flag_true_lower", Doc("<Y>true</Y>"), [](const TSample& s) { EXPECT_TRUE(s.FSecure); }},
    {"flag_one", Doc("<Y>1</Y>"), [](const TSample& s) { EXPECT_TRUE(s.FSecure); }},
    {"flag_false_mixed", Doc("<Y>1</Y><Y>False</Y>"),
     [](const TSample& s) { EXPECT_FALSE(s.FSecure); }},
    {"flag_zero", Doc("<Y>TRUE</Y><Y>0</Y>"), [](const TSample& s) { EXPECT_FALSE(s.FSecure); }},
    {"flag_yes_fails", Doc("<Y>yes</Y>"), nullptr},
    {"int_digits_then_text", Doc("<R>12abc</R>"), [](const TSample& s) { EXPECT_EQ(s.FPort, 12); }},
    {"int_sign", Doc("<R>-7</R>"), [](const TSample& s) { EXPECT_EQ(s.FPort, -7); }},
    {"int_no_digits", Doc("<R>5</R><R>x1</R>"), [](const TSample& s) { EXPECT_EQ(s.FPort, 0); }},
    {"int_too_big", Doc("<R>99999999999999999999</R>"),
     [](const TSample& s) { EXPECT_EQ(s.FPort, std::numeric_limits<int32_t>::max()); }},
    {"int_too_small", Doc("<R>-99999999999999999999</R>"),
     [](const TSample& s) { EXPECT_EQ(s.FPort, std::numeric_limits<int32_t>::min()); }},
    {"int_limits", Doc("<R>-2147483648</R>"),
     [](const TSample& s) { EXPECT_EQ(s.FPort, std::numeric_limits<int32_t>::min()); }},
    {"hex", Doc("<X>ff</X>"), [](const TSample& s) { EXPECT_EQ(s.FCode, 255); }},
    {"hex_prefix_and_case", Doc("<X>0x1A</X>"), [](const TSample& s) { EXPECT_EQ(s.FCode, 26); }},
    {"hex_all_bits", Doc("<X>ffffffff</X>"), [](const TSample& s) { EXPECT_EQ(s.FCode, -1); }},
    {"hex_too_big", Doc("<X>123456789abc</X>"), [](const TSample& s) { EXPECT_EQ(s.FCode, -1); }},
    // Signs as scanf's %x takes them: a minus negates modulo 2^32.
    {"hex_minus_one", Doc("<X>-1</X>"), [](const TSample& s) { EXPECT_EQ(s.FCode, -1); }},
    {"hex_minus_ff", Doc("<X>-ff</X>"), [](const TSample& s) { EXPECT_EQ(s.FCode, -255); }},
    {"hex_minus_prefix", Doc("<X> -0x10</X>"), [](const TSample& s) { EXPECT_EQ(s.FCode, -16); }},
    {"hex_plus", Doc("<X>+1a</X>"), [](const TSample& s) { EXPECT_EQ(s.FCode, 26); }},
    {"hex_sign_alone_scans_nothing", Doc("<X>5</X><X>-</X>"),
     [](const TSample& s) { EXPECT_EQ(s.FCode, 5); }},
    {"hex_nothing_scans", Doc("<X>5</X><X>zz</X>"),
     [](const TSample& s) { EXPECT_EQ(s.FCode, 5); }},
    {"float_comma", Doc("<F>1,5</F>"), [](const TSample& s) { EXPECT_FLOAT_EQ(s.FRate, 1.5f); }},
    {"float_exponent", Doc("<F>2.5e3</F>"),
     [](const TSample& s) { EXPECT_FLOAT_EQ(s.FRate, 2500); }},
    {"float_not_a_number", Doc("<F>7</F><F>abc</F>"),
     [](const TSample& s) { EXPECT_EQ(s.FRate, 0); }},
    {"float_beyond_range", Doc("<F>-1e300</F>"),
     [](const TSample& s) { EXPECT_EQ(s.FRate, -std::numeric_limits<float>::infinity()); }},
    {"empty_elements_change_nothing",
     Doc("<H>h</H><R>3</R><Y>1</Y><X>9</X><F>2</F><H/><R/><Y/><X/><F/><P/>"),
     [](const TSample& s) {
         // An empty element counts as absent: the values read before it stand, and the empty P
         // adds no item to the list.
         EXPECT_STREQ(s.FHost.Get(), "h");
         EXPECT_EQ(s.FPort, 3);
         EXPECT_TRUE(s.FSecure);
         EXPECT_EQ(s.FCode, 9);
         EXPECT_EQ(s.FRate, 2);
         EXPECT_EQ(s.FPaths.GetCount(), 0);
     }},
    {"string_list_appends", Doc("<P>a</P><PATH>b</PATH>"),
     [](const TSample& s) {
         // A failed ASSERT leaves only this lambda, but that is enough to protect the item access
         // below.
         ASSERT_EQ(s.FPaths.GetCount(), 2);
         EXPECT_STREQ(s.FPaths.ItemAs<char>(1), "b");
     }},
    {"object_list_items_know_their_parent", Doc("<T><H>x</H></T><T><H>y</H></T>"),
     [](const TSample& s) {
         ASSERT_EQ(s.FItems.GetCount(), 2);
         EXPECT_STREQ(ObjectAt<TSample>(s.FItems, 1)->FHost.Get(), "y");
         // The sample arrives by reference, so its address is that of the object the items were
         // read into.
         EXPECT_EQ(ObjectAt<TSample>(s.FItems, 0)->GetParent(), &s);
     }},
    {"failing_item_fails_the_read", Doc("<T><H>x</H></T><T><Y>maybe</Y></T>"), nullptr},
    {"encoding_reaches_every_object",
     "<?xml version='1.0' encoding='Windows-1251' ?><r><T><T/></T></r>",
     [](const TSample& s) {
         EXPECT_STREQ(s.GetEncoding(), "Windows-1251");
         // Only the declaration at the top names the encoding; the item and the item inside it
         // must get it from the object above them.
         const TSample* item = ObjectAt<TSample>(s.FItems, 0);
         ASSERT_TRUE(item);
         EXPECT_STREQ(item->GetEncoding(), "Windows-1251");
         ASSERT_TRUE(ObjectAt<TSample>(item->FItems, 0));
         EXPECT_STREQ(ObjectAt<TSample>(item->FItems, 0)->GetEncoding(), "Windows-1251");
     }},
};

INSTANTIATE_TEST_SUITE_P(Kinds, ReaderKinds, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Mapping, ValidateDecidesTheRead) {
    std::istringstream in("<r><H>h</H></r>");
    // ReadObject makes its object itself and leaves no moment to set FRefuse, so the tree is
    // parsed first and mapped in a second step.
    std::unique_ptr<TXMLElement, void (*)(TXMLElement*)> root(TXMLElement::Read(in),
                                                              TXMLElement::Free);
    ASSERT_TRUE(root);
    SamplePtr sample(TSample::Create(), TSample::Free);
    sample->FRefuse = true;
    EXPECT_FALSE(sample->ReadElement(root.get()));
    EXPECT_STREQ(sample->FHost.Get(), "h");  // read before the refusal
}

TEST(Mapping, RoundTripKeepsEveryValue) {
    SamplePtr sample(TSample::Create(), TSample::Free);
    // Holds the characters that need escaping, both kinds of quotes, and a byte above 127 that
    // must pass through unchanged.
    AssignString("h&<>\"'\xe0", &sample->FHost);
    sample->FSecure = true;
    sample->FPort = -12;
    // Written as fffffffe, which has to come back as -2 and not stop at the largest positive int.
    sample->FCode = -2;
    // A quarter is exact in binary and short in decimal, so the comparison below can ask for
    // equality.
    sample->FRate = 0.25f;
    sample->FPaths.Add(NewString("p&1"), FreeBuffer);
    AssignString("", &sample->FNote);
    TSample* item = TSample::Create();
    AssignString("inner", &item->FHost);
    AddObject(sample->FItems, item);
    sample->SetEncoding("Windows-1252", true);

    std::string first = Write(*sample);
    SamplePtr back = Read(first);
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->FHost.Get(), "h&<>\"'\xe0");
    EXPECT_TRUE(back->FSecure);
    EXPECT_EQ(back->FPort, -12);
    EXPECT_EQ(back->FCode, -2);
    EXPECT_EQ(back->FRate, 0.25f);
    EXPECT_STREQ(back->FPaths.ItemAs<char>(0), "p&1");
    EXPECT_FALSE(back->FNote.HasValue());  // an empty element reads as no value
    EXPECT_STREQ(ObjectAt<TSample>(back->FItems, 0)->FHost.Get(), "inner");
    EXPECT_STREQ(back->GetEncoding(), "Windows-1252");
    // The empty note is the one value lost in reading. With it put back, the second document must
    // equal the first.
    AssignString("", &back->FNote);
    EXPECT_EQ(Write(*back), first);
}

TEST(Mapping, ObjectsAreFreedThroughTheBase) {
    // An item freed as a TXMLParent still runs its own destructor.
    static int destroyed;
    struct TCounted : TSample {
        ~TCounted() override { ++destroyed; }
    };
    // The counter is static and would keep its value if the test ran again in the same process.
    destroyed = 0;
    {
        TPtrList list;
        // The free function turns the void pointer back into a TXMLParent, so it has to go in as
        // exactly that type. The virtual destructor then reaches TCounted.
        list.Add(static_cast<TXMLParent*>(TXMLParent::Make<TCounted>()),
                 [](void* item) { delete static_cast<TXMLParent*>(item); });
    }
    EXPECT_EQ(destroyed, 1);
}

// Objects of sizes below, near and above the pooled ones, made and freed
// through the base in turns: none may share memory with another.
template <size_t N>
struct TPayload : TXMLParent {
    // The class is used for its size alone and is neither read nor written, so it has no rows.
    void DefineFields() override {}
    unsigned char Bytes[N];
};

TEST(Mapping, ObjectsOfEverySizeKeepTheirOwnMemory) {
    // Once the object is held through its base, its payload type is lost, so the address and size
    // of the bytes are noted beside it.
    struct TLive {
        TXMLParent* object;
        unsigned char* bytes;
        size_t size;
        unsigned char mark;
    };
    std::vector<TLive> live;
    auto make = [&](size_t round) {
        // The marks run 1, 8, 15 and so on. As 7 is odd, a value returns only after 256 rounds, so
        // objects made close together carry different marks.
        unsigned char mark = static_cast<unsigned char>(round * 7 + 1);
        auto add = [&](auto* object) {
            std::fill(std::begin(object->Bytes), std::end(object->Bytes), mark);
            live.push_back({object, object->Bytes, sizeof object->Bytes, mark});
        };
        switch (round % 4) {
            case 0: add(TXMLParent::Make<TPayload<8>>()); break;
            case 1: add(TXMLParent::Make<TPayload<200>>()); break;
            case 2: add(TXMLParent::Make<TPayload<470>>()); break;
            default: add(TXMLParent::Make<TPayload<700>>()); break;
        }
    };
    for (size_t round = 0; round < 400; ++round) make(round);
    // Frees the even rounds, which are the payloads of 8 and 470 bytes, while those of 200 and 700
    // stay alive between them.
    for (size_t i = 0; i < live.size(); i += 2) {
        delete live[i].object;
        // Marks the entry as gone, so that the loop at the end neither reads nor deletes it again.
        live[i].object = nullptr;
    }
    // The added one shifts the sequence, so that the first new object has 200 bytes instead of 8.
    // Each size still comes up 100 times.
    for (size_t round = 400; round < 800; ++round) make(round + 1);
    for (const TLive& item : live) {
        if (!item.object) continue;
        // If two objects shared memory, the one filled later would have left its own mark in the
        // other.
        for (size_t i = 0; i < item.size; ++i) ASSERT_EQ(item.bytes[i], item.mark);
        delete item.object;
    }
}

TEST(Mapping, HandBuiltTreeDeeperThanTheCapFails) {
    auto* root = new TXMLElement;
    root->FName.Assign("r");
    TXMLElement* at = root;
    // Hangs kXMLMaxDepth + 1 elements below the root, each inside the last. T is the item row of
    // TSample, so each level asks for a further object instead of being ignored as unknown.
    for (int i = 0; i < kXMLMaxDepth + 1; ++i) {
        auto* child = new TXMLElement;
        child->FName.Assign("T");
        at->GetChildren().Add(child);
        at = child;
    }
    SamplePtr sample(TSample::Create(), TSample::Free);
    EXPECT_FALSE(sample->ReadElement(root));
    // ReadElement does not take the tree over, so it is freed here through its root.
    TXMLElement::Free(root);
}

TEST(Mapping, FindFieldTakesTheFirstMatch) {
    SamplePtr sample(TSample::Create(), TSample::Free);
    EXPECT_EQ(sample->FindField("H")->Target, &sample->FHost);
    EXPECT_EQ(sample->FindField("HOST")->Target, &sample->FHost);
    EXPECT_EQ(sample->FindField("host"), nullptr);
    // The question mark only says that a row has no short name; it must not work as a name itself.
    EXPECT_EQ(sample->FindField("?"), nullptr);
    EXPECT_EQ(sample->FindField(""), nullptr);
    EXPECT_EQ(sample->FindField(nullptr), nullptr);
    EXPECT_EQ(sample->GetFields().size(), 10u);
}

// Objects of one class share their rows; each still reads into and writes
// from its own members, also a derived object whose members lie further on.
TEST(Mapping, ObjectsOfOneClassKeepTheirOwnValues) {
    struct TWider : TSample {
        static TWider* Create() { return Make<TWider>(); }
        static void Free(TWider* wider) { delete wider; }
        int32_t FExtra = 0;
        // The base class registers its rows first. They are then copied, extended by one and
        // registered again as a whole, with addresses that already point into this object.
        void DefineFields() override {
            TSample::DefineFields();
            std::vector<TXMLFieldDesc> rows = GetFields();
            rows.push_back(FieldInt("EXTRA", 'E', &FExtra));
            RegisterFields(rows.data(), static_cast<int32_t>(rows.size()));
        }
    };
    // All three objects stay alive together, so a row that still pointed into another object would
    // show as a wrong value below.
    SamplePtr first = Read(kHeader + "<H>one</H><R>1</R><T><H>inner</H></T></r>");
    SamplePtr second = Read(kHeader + "<H>two</H><R>2</R></r>");
    TObjectPtr<TWider> wider = ReadObject<TWider>(kHeader + "<H>three</H><E>3</E></r>");
    ASSERT_TRUE(first && second && wider);
    EXPECT_STREQ(first->FHost.Get(), "one");
    EXPECT_EQ(first->FPort, 1);
    EXPECT_STREQ(ObjectAt<TSample>(first->FItems, 0)->FHost.Get(), "inner");
    EXPECT_STREQ(second->FHost.Get(), "two");
    EXPECT_EQ(second->FPort, 2);
    EXPECT_EQ(second->FItems.GetCount(), 0);
    EXPECT_STREQ(wider->FHost.Get(), "three");
    EXPECT_EQ(wider->FExtra, 3);
    EXPECT_EQ(wider->FindField("E")->Target, &wider->FExtra);
    // The row added by the derived class must not reach objects of its base class.
    EXPECT_EQ(second->FindField("E"), nullptr);
    EXPECT_EQ(Write(*second), kHeader +
                                  "\n<H>two</H>\n<Y>FALSE</Y>\n<R>2</R>\n<X>0</X>\n<F>0</F>"
                                  "</r>");
}

// Reads its value into whatever gNextTarget pointed at when it was made
// (nullptr: into itself); with gLongForm its own row has a longer name.
int32_t* gNextTarget = nullptr;
bool gLongForm = false;

class TOutside : public TXMLParent {
  public:
    static TOutside* Create() { return Make<TOutside>(); }
    static void Free(TOutside* outside) { delete outside; }
    // The first row follows FTarget and may point outside the object. The name of the second
    // depends on gLongForm at the time of this call, so two objects of the class can differ in
    // both.
    void DefineFields() override {
        const TXMLFieldDesc rows[] = {FieldInt("VALUE", 'V', FTarget),
                                      FieldInt(gLongForm ? "OWN" : "O", '?', &FOwn)};
        RegisterFields(rows);
    }
    int32_t FInside = 0;
    // Evaluated once, while the object is made; a later change of gNextTarget does not move it. It
    // stands after FInside, whose address it may take.
    int32_t* FTarget = gNextTarget ? gNextTarget : &FInside;
    int32_t FOwn = 0;
};

// Rows may point outside their object, and a class may build different rows
// for different objects: each object reads through the rows it registered.
TEST(Mapping, RowsThatDifferPerObjectStayTheirs) {
    int32_t a = 0, b = 0;
    // Both globals must be set before ReadObject, which makes the object and has it register its
    // rows.
    gNextTarget = &a;
    gLongForm = false;
    TObjectPtr<TOutside> toA = ReadObject<TOutside>("<r><V>1</V><O>10</O></r>");
    gNextTarget = &b;
    gLongForm = true;
    // In the long form the second row is called OWN, so O matches nothing and 20 is ignored.
    TObjectPtr<TOutside> toB = ReadObject<TOutside>("<r><V>2</V><O>20</O><OWN>30</OWN></r>");
    ASSERT_TRUE(toA && toB);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(toA->FOwn, 10);
    EXPECT_EQ(toB->FOwn, 30);
    EXPECT_EQ(toA->FindField("V")->Target, &a);
    EXPECT_EQ(toB->FindField("V")->Target, &b);

    // The same document serves both forms: the short one takes 40 from O, the long one 50 from
    // OWN.
    const std::string both = "<r><V>3</V><O>40</O><OWN>50</OWN></r>";
    // Without an outside target V goes to FInside, which lies at the same place in both objects,
    // so now only the name of one row tells them apart.
    gNextTarget = nullptr;
    gLongForm = false;
    TObjectPtr<TOutside> shortForm = ReadObject<TOutside>(both);
    gLongForm = true;
    TObjectPtr<TOutside> longForm = ReadObject<TOutside>(both);
    ASSERT_TRUE(shortForm && longForm);
    EXPECT_EQ(shortForm->FInside, 3);
    EXPECT_EQ(shortForm->FOwn, 40);
    EXPECT_EQ(longForm->FInside, 3);
    EXPECT_EQ(longForm->FOwn, 50);
    EXPECT_EQ(shortForm->FindField("OWN"), nullptr);
}

// A one-character element name matches a short name or a '?' row's full
// name, whichever row comes first.
TEST(Mapping, OneCharacterNamesTakeTheFirstRow) {
    struct TCase {
        bool QuestionFirst;
        const char* Name;
        int Expected;  // 1: the '?' row, 2: the short-named row, 0: none
    };
    // Both rows answer to X, one by its full name and one by its short name, so their order
    // decides. LONG can match only a full name and gives the same row either way, and a small x
    // matches nothing.
    const TCase cases[] = {
        {true, "X", 1},     {false, "X", 2},  {true, "LONG", 2}, {false, "LONG", 2},
        {true, "x", 0},     {true, "?", 0},   {true, "", 0},
    };
    struct TPair : TXMLParent {
        bool FQuestionFirst = true;
        TOwnedString FFirst, FSecond;
        void DefineFields() override {
            TXMLFieldDesc question = FieldString("X", '?', &FFirst);
            TXMLFieldDesc named = FieldString("LONG", 'X', &FSecond);
            const TXMLFieldDesc rows[] = {FQuestionFirst ? question : named,
                                          FQuestionFirst ? named : question};
            RegisterFields(rows);
        }
    };
    for (const TCase& c : cases) {
        TPair pair;
        pair.FQuestionFirst = c.QuestionFirst;
        // The order of the rows is fixed at registration, so FQuestionFirst has to be set before
        // this direct call.
        pair.DefineFields();
        TXMLField row = pair.FindField(c.Name);
        const void* expected = c.Expected == 1   ? static_cast<void*>(&pair.FFirst)
                               : c.Expected == 2 ? static_cast<void*>(&pair.FSecond)
                                                 : nullptr;
        // Nothing is found for some names, so the result is tested before its Target is read.
        EXPECT_EQ(row ? row->Target : nullptr, expected) << c.Name << " " << c.QuestionFirst;
    }
}

class WriteFileTest : public ::testing::Test {
  protected:
    TTempFolder folder;
};

TEST_F(WriteFileTest, BinaryAndTextMode) {
    SamplePtr sample(TSample::Create(), TSample::Free);
    AssignString("h", &sample->FHost);
    std::string binary = Write(*sample);
    ASSERT_TRUE(sample->WriteFile(folder / "b.xml"));
    ASSERT_TRUE(sample->WriteFile(folder / "t.xml", TFileMode::Text));
    EXPECT_EQ(ReadWholeFile(folder / "b.xml"), binary);
    std::string text;
    // Builds the expected text from the binary form, since the two modes may differ in the line
    // ends alone.
    for (char c : binary) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(ReadWholeFile(folder / "t.xml"), text);
    EXPECT_EQ(folder.Names().size(), 2u);  // no temporary file left behind
    // Both read back the same.
    EXPECT_TRUE(Read(ReadWholeFile(folder / "t.xml")));
}

TEST_F(WriteFileTest, MissingFolderIsReported) {
    SamplePtr sample(TSample::Create(), TSample::Free);
    std::string error;
    // The folder named none is not there, and WriteFile must report this rather than create it.
    EXPECT_FALSE(sample->WriteFile(folder / "none/x.xml", TFileMode::Binary, &error));
    EXPECT_NE(error.find(folder / "none/x.xml"), std::string::npos) << error;
}

TEST_F(WriteFileTest, FailedWriteKeepsTheOldFile) {
    const std::string path = folder / "keep.xml";
    { std::ofstream(path) << "old"; }
    SamplePtr sample(TSample::Create(), TSample::Free);
    // The texts alone take 20000 times 14, or 280000 bytes, far more than the limit of 4096 set
    // below.
    for (int i = 0; i < 20000; ++i) sample->FPaths.Add(NewString("some path text"), FreeBuffer);

    // A file size limit makes the writes fail part way.
    struct sigaction ignore = {};
    struct sigaction saved = {};
    // Writing past the limit raises SIGXFSZ, which by default ends the process. While it is
    // ignored, the write just returns an error.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &saved);
    rlimit limit{}, old{};
    getrlimit(RLIMIT_FSIZE, &old);
    limit.rlim_cur = 4096;
    // Only the soft limit is lowered. The hard one stays, because a process without privileges
    // could not raise it again.
    limit.rlim_max = old.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    bool written = sample->WriteFile(path, TFileMode::Binary, &error);
    // The limit and the signal setting apply to the whole process, so both are restored before the
    // checks, whose messages may go to a file themselves.
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &saved, nullptr);

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadWholeFile(folder / "keep.xml"), "old");
    // A partly written temporary file would show up here beside the old one.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"keep.xml"});
}

}  // namespace
