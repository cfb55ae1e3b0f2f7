/*
 * Checks the XML reader against tables of short documents and against trees edited by hand. A
 * document goes in as text, is read into a tree, and comes back through Dump as one compact line
 * that is compared with the expected one; failed reads are compared by their error message
 * instead. The table cases are read again through buffers that hand out a few characters at a
 * time, since a tag cut by a refill must give the same result as one held whole. Other cases look
 * at where the stream stands afterwards, because several documents may follow each other on one
 * source. Trees are held in an ElementPtr, so an assertion that leaves a test early still frees
 * them.
 */
#include "xml/xmlreader.h"

#include <unistd.h>
#include <ext/stdio_filebuf.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/xml/xmlsources.h"

namespace {

using ElementPtr = std::unique_ptr<TXMLElement, void (*)(TXMLElement*)>;

// Reads one document and leaves the stream behind it, so calling this again on the same stream
// reads the next one. A failed read gives an empty pointer, for which unique_ptr does not call
// Free.
ElementPtr ReadFrom(std::istream& in) {
    return ElementPtr(TXMLElement::Read(in), TXMLElement::Free);
}

// "FAIL" when the document does not read. A source holding the whole text, a
// one-by-one source and ones filled a few characters at a time must agree.
std::string DumpDocument(const std::string& text) {
    // Each source below starts from its own copy of the text. The comparisons use EXPECT, not
    // ASSERT, because ASSERT can't return from a function that yields a value; a mismatch is
    // recorded and the first dump is still returned.
    std::istringstream in(text);
    ElementPtr root = ReadFrom(in);
    std::string dump = root ? Dump(root.get()) : "FAIL";
    TOneByOneBuf buf(text);
    std::istream slow(&buf);
    ElementPtr slowRoot = ReadFrom(slow);
    EXPECT_EQ(slowRoot ? Dump(slowRoot.get()) : "FAIL", dump) << "read one by one";
    // Seven characters are fewer than many of the tags and texts hold, so names, values and end
    // tags get split over two or more refills.
    TChunkBuf chunks(text, 7);
    std::istream chunked(&chunks);
    ElementPtr chunkedRoot = ReadFrom(chunked);
    EXPECT_EQ(chunkedRoot ? Dump(chunkedRoot.get()) : "FAIL", dump) << "read in chunks";
    TPeekThenFillBuf filled(text, 5);
    std::istream peeked(&filled);
    ElementPtr peekedRoot = ReadFrom(peeked);
    EXPECT_EQ(peekedRoot ? Dump(peekedRoot.get()) : "FAIL", dump) << "filled on taking";
    return dump;
}

// The tree is written as name, then =text, then the children in braces, then @encoding, so <b
// A="1">y</b> gives b=y{A=1}. Attributes come out as children, which is why <x A="1"/> and
// <x><A>1</A></x> share the dump x{A=1}. An element without text shows no equals sign.
struct ReadCase {
    const char* label;
    std::string input;
    std::string tree;
};

// GoogleTest finds this overload through the parameter's namespace, so it must stay beside the
// struct. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.label;
}

class ReaderCase : public ::testing::TestWithParam<ReadCase> {};

// Comparing with FAIL covers the refused documents too, so a case that should not read needs no
// test of its own.
TEST_P(ReaderCase, ReadsTheTree) {
    EXPECT_EQ(DumpDocument(GetParam().input), GetParam().tree);
}

std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}

std::string RepeatText(const std::string& text, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += text;
    return out;
}

// The limit cases sit on both sides of an edge. In tag_of_9999 the name and 9998 blanks make 9999
// characters between the brackets, and one more fails. In text_of_19999 the element keeps 10000
// characters and the other 9999 just fit the skip; 20000 leaves 10000 to skip and fails. An end
// tag that matches no open element is taken as a child, so in <a></b></b></a> the second </b>
// closes the first. Literals are split after \x01 because a following d would be read as part of
// the hex escape.
const ReadCase kReadCases[] = {
    {"empty_root", "<r/>", "r"},
    {"attributes_become_children", "<x A=\"1\" B = \"2\"/>", "x{A=1,B=2}"},
    {"elements_read_like_attributes", "<x><A>1</A><B>2</B></x>", "x{A=1,B=2}"},
    {"attributes_before_content", "<x A=\"1\"><B>2</B></x>", "x{A=1,B=2}"},
    {"attribute_value_not_trimmed", "<x A=\" 1 \"/>", "x{A= 1 }"},
    {"attribute_value_decoded", "<x A=\"a&lt;b\"/>", "x{A=a<b}"},
    {"empty_attribute_value", "<x A=\"\"/>", "x{A}"},
    {"single_quotes_end_the_list", "<x A='1'/>", "x"},
    {"text_after_bad_pair_ignored", "<x A='1' B=\"2\"/>", "x"},
    {"pair_without_equals_fails", "<x A/>", "FAIL"},
    {"unclosed_value_fails", "<x A=\"1/>", "FAIL"},
    {"nothing_after_quote_ends_list", "<x A=\"/>", "x"},
    {"pair_name_needs_name_start", "<x 1=\"2\"/>", "x"},
    {"instruction_double_quotes", "<?xml version=\"1.0\" encoding=\"Windows-1251\"?><r/>",
     "r@Windows-1251"},
    {"instruction_single_quotes", "<?xml version='1.0' encoding='Windows-1251' ?>\n<r/>",
     "r@Windows-1251"},
    {"instruction_encoding_trimmed", "<?xml version='1.0' encoding=' UTF-8 ' ?><r/>", "r@UTF-8"},
    {"instruction_without_encoding", "<?xml version='1.0' ?><r/>", "r"},
    {"instruction_blank_encoding", "<?xml encoding='  ' ?><r/>", "r"},
    {"instruction_before_child", "<r><?xml encoding='KOI8-R' ?><a>1</a></r>", "r{a=1@KOI8-R}"},
    {"text_trimmed_and_decoded", "<a>  a &amp; b  </a>", "a=a & b"},
    {"all_entities", "<a>&lt;&gt;&amp;&quot;&apos;</a>", "a=<>&\"'"},
    {"numeric_reference_is_space", "<a>x&#65;y</a>", "a=x y"},
    {"unknown_entity_is_space", "<a>x&nbsp;y</a>", "a=x y"},
    {"entities_case_sensitive", "<a>x&AMP;y</a>", "a=x y"},
    {"ampersand_without_semicolon", "<a>x&amp</a>", "a=x"},
    {"blank_text_is_none", "<a> \t\r\n\x04\x1a </a>", "a"},
    {"text_between_children_lost", "<a>t<b/>u</a>", "a=t{b}"},
    {"comment_before_root", "<!-- note --><r><a>1</a></r>", "r{a=1}"},
    {"comment_between_children", "<r><a>1</a><!-- x --><b>2</b></r>", "r{a=1,b=2}"},
    {"comment_with_gt_breaks", "<r><!-- a > b --></r>", "FAIL"},
    {"crlf_is_blank", "<r>\r\n<a>1</a>\r\n</r>", "r{a=1}"},
    {"close_tag_case_sensitive", "<a>x</A>", "FAIL"},
    {"mismatched_close_read_as_child", "<a></b></b></a>", "a{b}"},
    {"end_of_stream_inside_root", "<r><a>1</a>", "FAIL"},
    {"tag_without_gt_at_end", "<r/", "FAIL"},
    {"empty_tag_text", "<>", "FAIL"},
    {"empty_name", "< />", "FAIL"},
    {"nothing", "", "FAIL"},
    {"only_text", "hello", "FAIL"},
    {"nested", "<r><a><b><c>deep</c></b></a></r>", "r{a{b{c=deep}}}"},
    {"bytes_as_they_stand", "<r>\xe0\xff\x80</r>", "r=\xe0\xff\x80"},
    // Names and texts of every length keep their bytes and their order.
    {"names_of_every_length",
     "<root><a>1</a><\xe0>2</\xe0><ab/><" + Repeat('n', 40) + ">" + Repeat('t', 40) + "</" +
         Repeat('n', 40) + "><b>3</b></root>",
     "root{a=1,\xe0=2,ab," + Repeat('n', 40) + "=" + Repeat('t', 40) + ",b=3}"},
    {"long_attribute_decoded",
     "<x " + Repeat('N', 20) + "=\"" + Repeat('v', 20) + "&lt;&amp;" + Repeat('w', 20) + "\"/>",
     "x{" + Repeat('N', 20) + "=" + Repeat('v', 20) + "<&" + Repeat('w', 20) + "}"},
    // Long enough that plain tags are read straight from the buffer, with
    // every tag that plain reading leaves to the full parser in between.
    {"plain_run_with_other_tags",
     "<r>\n<A>\n<I>1</I>\n<" + Repeat('n', 14) + ">14</" + Repeat('n', 14) + ">\n<" +
         Repeat('o', 15) + ">15</" + Repeat('o', 15) + ">\n<" + Repeat('p', 16) + ">16</" +
         Repeat('p', 16) +
         ">\n<e/>\n<a >x</a >\n<b A=\"1\">y</b>\n<!-- c -->\n<t>  a &amp; b  "
         "</t>\n<c\x01"
         "d>\x04z\x1a</c\x01"
         "d>\n<?xml encoding='KOI8-R' ?><k>v</k>\n<u></w></w></u>\n"
         "<T></T>\n</A>\n<Z>last</Z>\n</r>\n",
     "r{A{I=1," + Repeat('n', 14) + "=14," + Repeat('o', 15) + "=15," + Repeat('p', 16) +
         "=16,e,a=x,b=y{A=1},t=a & b,c\x01"
         "d=z,k=v@KOI8-R,u{w},T},Z=last}"},
    {"short_texts_in_plain_run",
     "<r>\n<a> x&lt;y </a>\n<b>\t\n</b><c>x</c>\n\n<d>&amp;</d>\r\n<e> 1234567890 </e><f>1234567890"
     "12</f><g>\x1a\x04</g>   <h>&quot;&x</h>\n<i>a b</i>\n<" +
         Repeat('j', 12) + "> 1 </" + Repeat('j', 12) + ">\n</r>",
     "r{a=x<y,b,c=x,d=&,e=1234567890,f=123456789012,g,h=\",i=a b," + Repeat('j', 12) + "=1}"},
    // Limits: a tag and the text skipped before one hold 9999 characters, an
    // element's leading text 10000 (the rest goes with the skip).
    {"tag_of_9999", "<a" + Repeat(' ', 9998) + "></a>", "a"},
    {"tag_of_10000", "<a" + Repeat(' ', 9999) + "></a>", "FAIL"},
    {"skip_of_9999_before_root", Repeat(' ', 9999) + "<r/>", "r"},
    {"skip_of_10000_before_root", Repeat(' ', 10000) + "<r/>", "FAIL"},
    {"skip_of_9999_between_children", "<r><a/>" + Repeat('x', 9999) + "</r>", "r{a}"},
    {"skip_of_10000_between_children", "<r><a/>" + Repeat('x', 10000) + "</r>", "FAIL"},
    {"text_of_10000", "<a>" + Repeat('t', 10000) + "</a>", "a=" + Repeat('t', 10000)},
    {"text_of_10001", "<a>" + Repeat('t', 10001) + "</a>", "a=" + Repeat('t', 10000)},
    {"text_of_19999", "<a>" + Repeat('t', 19999) + "</a>", "a=" + Repeat('t', 10000)},
    {"text_of_20000", "<a>" + Repeat('t', 20000) + "</a>", "FAIL"},
};

// The label becomes part of the test's name, so it must be unique within the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Documents, ReaderCase, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Depth 2 gives <a><a></a></a>. The start tags are three characters each, which the column
// expected for the too_deep case relies on.
std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    return text;
}

TEST(Reader, DepthIsCapped) {
    // The cap is inclusive: exactly kXMLMaxDepth nested elements read, and one more fails.
    EXPECT_NE(DumpDocument(Nested(kXMLMaxDepth)), "FAIL");
    EXPECT_EQ(DumpDocument(Nested(kXMLMaxDepth + 1)), "FAIL");
    // Far deeper than any stack would hold without the cap.
    EXPECT_EQ(DumpDocument(Nested(200000)), "FAIL");
}

TEST(Reader, EveryPrefixOfADocumentFails) {
    // The text must end with the root's end tag. With a newline behind it, the prefix lacking only
    // that newline would be a complete document and the loop would report it.
    const std::string document =
        "<?xml version='1.0' encoding='Windows-1251' ?>\n<r>\n<H>a&lt;b</H>\n<Y>FALSE</Y>"
        "<!-- c -->\n<L x=\"1\"><N>n</N></L></r>";
    // If the whole document did not read, the failing prefixes would prove nothing.
    ASSERT_NE(DumpDocument(document), "FAIL");
    // Starts at the empty text and stops one character short of the whole.
    for (size_t n = 0; n < document.size(); ++n)
        EXPECT_EQ(DumpDocument(document.substr(0, n)), "FAIL") << "prefix of " << n;
}

TEST(Reader, StopsBehindTheRootAndReadsTheNextDocument) {
    // Nothing separates the first root from the second, so a single character taken too many would
    // spoil the next read.
    std::istringstream in("<?xml version='1.0' ?>\n<r><a>1</a></r><r><b>2</b></r>tail");
    ElementPtr first = ReadFrom(in);
    ElementPtr second = ReadFrom(in);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Dump(first.get()), "r{a=1}");
    EXPECT_EQ(Dump(second.get()), "r{b=2}");
    std::string rest;
    // Works only while the stream is not in a failed state, so this also shows that two good reads
    // leave it usable.
    std::getline(in, rest);
    EXPECT_EQ(rest, "tail");
}

TEST(Reader, TakesNothingBehindTheRoot) {
    const std::string first = "<r><a>1</a></r>";
    const std::string text = first + "<r/>";
    // The root is tried with its follower touching it and with a blank between them; the blank
    // must stay unread as well.
    for (const std::string& behind : {std::string(""), std::string(" ")}) {
        TOneByOneBuf buf(first + behind + "<r/>");
        std::istream slow(&buf);
        ASSERT_TRUE(ReadFrom(slow));
        EXPECT_EQ(buf.Position(), first.size());
        // The root is 15 characters long. Chunks of 4 end inside it, chunks of 15 end exactly on
        // its last character, and chunks of 16 already hold one character that belongs to what
        // follows. The position must be 15 in all three cases.
        for (size_t chunk : {size_t{4}, first.size(), first.size() + 1}) {
            TChunkBuf chunks(first + behind + "<r/>", chunk);
            std::istream chunked(&chunks);
            ASSERT_TRUE(ReadFrom(chunked));
            EXPECT_EQ(chunks.Position(), first.size()) << "chunks of " << chunk;
        }
    }
    // mkstemp writes the final name over the X characters, so this has to be a writable array, not
    // a pointer to a literal.
    char name[] = "/tmp/tovalik-reader-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    std::ifstream file(name, std::ios::binary);
    ASSERT_TRUE(ReadFrom(file));
    // A file stream buffers ahead, so this asks for the logical position. tellg gives -1 on a
    // failed stream, so the state is checked along with the place.
    EXPECT_EQ(file.tellg(), static_cast<std::streamoff>(first.size()));
    EXPECT_TRUE(ReadFrom(file));
    unlink(name);
    // A file that cannot be opened gives a null root, not an exception.
    ElementPtr missing(TXMLElement::ReadFile("/nonexistent/file.xml"), TXMLElement::Free);
    EXPECT_FALSE(missing);
}

TEST(Reader, TwoDocumentsOnOnePipe) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string documents = "<r><a>1</a></r>\n<r><b>2</b></r>";
    // All the input is written before anything is read. That works in one thread only because
    // these few bytes fit into the pipe's own buffer; a text larger than that would block here for
    // good.
    ASSERT_EQ(write(fds[1], documents.data(), documents.size()),
              static_cast<ssize_t>(documents.size()));
    // The last read below needs to see the end of the input. With the write end still open it
    // would wait for more.
    close(fds[1]);
    // Built from a descriptor, this buffer owns it and closes the read end when it is destroyed.
    __gnu_cxx::stdio_filebuf<char> buf(fds[0], std::ios::in);
    std::istream in(&buf);
    ElementPtr first = ReadFrom(in);
    ElementPtr second = ReadFrom(in);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Dump(first.get()), "r{a=1}");
    EXPECT_EQ(Dump(second.get()), "r{b=2}");
    // With both documents taken, the end of the pipe is a failed read with no tree.
    EXPECT_EQ(ReadFrom(in), nullptr);
}

TEST(Reader, ReadTreeTakesChangesByHand) {
    // A read tree is freed with its root; whatever was put into it, taken out
    // of it or replaced in it by hand must be freed exactly once all the same.
    const std::string longText = "a text long enough for the heap";
    std::istringstream in("<r><a><b>1</b></a><c>2</c><d/></r><s><t>3</t></s>");
    ElementPtr root = ReadFrom(in);
    ElementPtr second = ReadFrom(in);
    ASSERT_TRUE(root && second);
    // Removes a together with the b inside it, so c moves to index 0 for the next line.
    root->GetChildren().Delete(0);
    TXMLElement* c = root->GetChild(0);
    c->FText.Assign(longText);
    // Elements made with new are mixed into a tree that came from the reader, so freeing the root
    // has to cope with both kinds.
    auto* made = new TXMLElement;
    made->FName.Assign("m");
    made->FText.Assign(longText);
    // release hands the second tree over to the list. If the pointer kept it, the tree would be
    // freed both there and with the new parent.
    made->GetChildren().Add(second.release());
    c->GetChildren().Add(made);
    // The dump shows the two read trees joined through the handmade element: s, once a root, now
    // hangs below m, which hangs below c.
    EXPECT_EQ(Dump(root.get()), "r{c=" + longText + "{m=" + longText + "{s{t=3}}},d}");
    EXPECT_EQ(c->GetChildren().GetCount(), 1);

    // Under the sanitizers a leak or a second free of any of these fails.
    auto* late = new TXMLElement;
    late->FName.Assign(longText);
    root->GetChild(1)->GetChildren().Add(late);
    // Replaces a name that came from the reader with a long one and then drops it, so both the old
    // and the new storage are given up before the element itself goes.
    root->GetChild(1)->FName.Assign(longText);
    root->GetChild(1)->FName.Reset();
    // Freed here by hand so that all of the changes above are undone in one step, with nothing
    // left for the end of the scope.
    root.reset();
}

TEST(Reader, ALargeDocumentKeepsEveryElement) {
    // Enough elements for the document's memory to come in its largest
    // chunks, several of them.
    constexpr int kCount = 150000;
    // Names cycle through e0, e1 and e2 while the text is the running number, so element 4 is
    // <e1>4</e1>. A lost, doubled or swapped element shows up at its own index.
    std::string text = "<r>";
    for (int i = 0; i < kCount; ++i)
        text += "<e" + std::to_string(i % 3) + ">" + std::to_string(i) + "</e" +
                std::to_string(i % 3) + ">";
    text += "</r>";
    std::istringstream in(text);
    ElementPtr root = ReadFrom(in);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->GetChildren().GetCount(), kCount);
    int i = 0;
    // Walks the sibling links instead of asking by index; the final check on i catches a chain
    // that ends too soon even though the count is right.
    for (const TXMLElement* child = root->GetFirstChild(); child; child = child->GetNext(), ++i) {
        ASSERT_EQ(child->GetName(), "e" + std::to_string(i % 3));
        ASSERT_EQ(child->GetText(), std::to_string(i));
    }
    EXPECT_EQ(i, kCount);
}

TEST(Reader, ChildrenDeletedByIndex) {
    // index deleted -> what stays; outside the list nothing changes.
    const struct {
        // With three children the valid indexes are 0 to 2, so -1 and 3 are the nearest ones
        // outside on either side.
        int32_t index;
        const char* tree;
    } rows[] = {
        {-1, "r{a,b=2,c}"}, {0, "r{b=2,c}"}, {1, "r{a,c}"}, {2, "r{a,b=2}"}, {3, "r{a,b=2,c}"}};
    for (const auto& row : rows) {
        std::istringstream in("<r><a/><b>2</b><c/></r>");
        ElementPtr root = ReadFrom(in);
        ASSERT_TRUE(root);
        root->GetChildren().Delete(row.index);
        EXPECT_EQ(Dump(root.get()), row.tree) << row.index;
        int32_t walked = 0;
        // Siblings can be reached by link and by index, and a deletion must keep the two in step.
        // After the loop walked is the number of children left, which makes it the first index
        // past the end.
        for (TXMLElement* child = root->GetFirstChild(); child; child = child->GetNext()) {
            EXPECT_EQ(root->GetChild(walked), child) << row.index;
            ++walked;
        }
        EXPECT_EQ(root->GetChildren().GetCount(), walked) << row.index;
        EXPECT_EQ(root->GetChild(walked), nullptr);
        EXPECT_EQ(root->GetChild(-1), nullptr);
        // A child added after a deletion goes behind the last one left.
        auto* added = new TXMLElement;
        added->FName.Assign("z");
        root->GetChildren().Add(added);
        EXPECT_EQ(root->GetChild(walked), added) << row.index;
    }
}

TEST(Reader, ReadTextsReplacedByHand) {
    const std::string longText = "a text long enough for the heap";
    std::istringstream in("<r><a>" + longText + "</a><b>1</b></r>");
    ElementPtr root = ReadFrom(in);
    ASSERT_TRUE(root);
    TXMLElement* a = root->GetChild(0);
    TXMLElement* b = root->GetChild(1);
    // A value taken from the holder's own text stays whole.
    a->FText.Assign(std::string_view(a->GetText() + 2, 4));
    EXPECT_STREQ(a->GetText(), "text");
    a->FText.Assign(a->GetText());
    EXPECT_STREQ(a->GetText(), "text");
    // Assigning a null pointer leaves the present text alone; Reset is the way to drop it.
    a->FText.Assign(static_cast<const char*>(nullptr));
    EXPECT_STREQ(a->GetText(), "text");
    // No text and an empty text are different states. After Reset the getter gives null and
    // HasValue is false; after assigning an empty text HasValue is true and the dump reads b=
    // instead of b.
    b->FText.Reset();
    EXPECT_EQ(b->GetText(), nullptr);
    EXPECT_FALSE(b->FText.HasValue());
    b->FText.Assign("");
    EXPECT_TRUE(b->FText.HasValue());
    EXPECT_EQ(Dump(root.get()), "r{a=text,b=}");
}

TEST(Reader, DoesNotThrowOnStreamsThatWould) {
    std::istringstream in("<r>");
    // With this mask the stream throws as soon as it enters a failed state, and the unclosed root
    // makes the reader run into the end of the input.
    in.exceptions(std::ios::failbit | std::ios::badbit);
    TXMLElement* root = nullptr;
    EXPECT_NO_THROW(root = TXMLElement::Read(in));
    EXPECT_EQ(root, nullptr);
}

// The message of a failed read: where the reader stopped, the same from
// every kind of source.
std::string FailureOf(std::istream& in) {
    TXMLReadError error;
    // A good read returns READ, which can't be mistaken for a message because messages begin with
    // the name passed in, x.xml.
    ElementPtr root(TXMLElement::Read(in, nullptr, &error), TXMLElement::Free);
    return root ? "READ" : error.Message("x.xml");
}

// A place is written as line:column, both counted from 1. A document that merely ends early has no
// place of its own, so its message names the innermost element still open and the line it began
// on.
struct WhereCase {
    const char* label;
    std::string input;
    std::string message;
};

void PrintTo(const WhereCase& c, std::ostream* os) {
    *os << c.label;
}

class ReaderFailure : public ::testing::TestWithParam<WhereCase> {};

TEST_P(ReaderFailure, SaysWhere) {
    const WhereCase& c = GetParam();
    std::istringstream whole(c.input);
    EXPECT_EQ(FailureOf(whole), c.message);
    TOneByOneBuf buf(c.input);
    std::istream slow(&buf);
    EXPECT_EQ(FailureOf(slow), c.message) << "read one by one";
    // Lines and columns have to be carried across refills. Chunks of 1 put a refill between any
    // two characters, including the two of a CRLF.
    for (size_t chunk : {size_t{1}, size_t{3}, size_t{7}}) {
        TChunkBuf chunks(c.input, chunk);
        std::istream chunked(&chunks);
        EXPECT_EQ(FailureOf(chunked), c.message) << "chunks of " << chunk;
    }
    TPeekThenFillBuf filled(c.input, 5);
    std::istream peeked(&filled);
    EXPECT_EQ(FailureOf(peeked), c.message) << "filled on taking";
}

// Columns count characters, so the tab in after_crlf is one column and the tag behind it stands at
// 3:2. The place is usually the start of the broken tag, but for a stray "<" it is that character:
// in <B>17</B</P> it is the ninth. For skip_too_long it is where the skipped text begins, the
// newline in column 8. In too_deep the start tags take three columns each, so the first one over
// the cap begins at 3 * kXMLMaxDepth + 1.
const WhereCase kWhereCases[] = {
    {"read", "<r/>", "READ"},
    {"bad_name_on_line_3", "<r>\n<a>1</a>\n  <b A>2</b></r>",
     "x.xml:3:3: not a complete XML document"},
    {"bad_pair_in_root", "<r A/>", "x.xml:1:1: not a complete XML document"},
    {"after_crlf", "<r>\r\n<a>1</a>\r\n\t<x A=\"1/></r>", "x.xml:3:2: not a complete XML document"},
    {"tag_opened_by_the_text_scan", "<r>text<>\n</r>", "x.xml:1:8: not a complete XML document"},
    {"too_deep", Nested(kXMLMaxDepth + 1),
     "x.xml:1:" + std::to_string(3 * kXMLMaxDepth + 1) +
         ": not a complete XML document: elements nested deeper than " +
         std::to_string(kXMLMaxDepth)},
    {"broken_after_a_plain_run",
     "<r>\n<A>\n<I>1</I>\n<N>name</N>\n</A>\n<A>\n<I>2</I>\n  <b A>2</b></A></r>",
     "x.xml:8:3: not a complete XML document"},
    {"empty_tag_after_a_plain_run", "<r>\n<A>\n<I>1</I>\n<N>name</N>\n</A>\n<>\n</r>",
     "x.xml:6:1: not a complete XML document"},
    {"ends_after_a_plain_run", "<r>\n<A>\n<I>1</I>\n<N>name</N>\n</A>\n<A>\n<I>2</I>",
     "x.xml: not a complete XML document: it ends early: <A> of line 6 is not closed"},
    {"tag_too_long", "<r>\n\n<a" + Repeat(' ', 9999) + "></a></r>",
     "x.xml:3:1: not a complete XML document"},
    {"skip_too_long", "<r><a/>\n" + Repeat('x', 10000) + "</r>",
     "x.xml:1:8: not a complete XML document"},
    {"ends_inside_the_root", "<r>\n<a>1</a>",
     "x.xml: not a complete XML document: it ends early: <r> of line 1 is not closed"},
    {"ends_inside_a_child_of_a_long_document",
     "<r>\n" + RepeatText("<a>1</a>\r\n", 3000) + "<b>\n<c>x</c>\n<c>y</c>\n<c>z</c>",
     "x.xml: not a complete XML document: it ends early: <b> of line 3002 is not closed"},
    {"ends_behind_an_end_tag_that_closed_a_stray_one", "<r><a></x></x>\n<b>",
     "x.xml: not a complete XML document: it ends early: <b> of line 2 is not closed"},
    {"cut_end_tag", "<r>\n<P>\n<B>17</B</P>\n</r>",
     "x.xml:3:9: not a complete XML document: \"<\" inside a tag"},
    {"cut_end_tag_at_the_root", "<r>1</r</r>",
     "x.xml:1:8: not a complete XML document: \"<\" inside a tag"},
    {"less_than_on_a_later_line_of_a_tag", "<r><a\n x=\"1\" <b>\n</r>",
     "x.xml:2:8: not a complete XML document: \"<\" inside a tag"},
    {"less_than_in_a_tag_that_is_closed", "<r><a x=\"<\"></a></r>", "READ"},
    {"end_tag_of_no_element", "<r>\n<a>1</a>\n</b>\n</r>",
     "x.xml:3:1: not a complete XML document: the end tag </b> closes no open element"},
    {"end_tag_of_another_case", "<a>x</A>",
     "x.xml:1:5: not a complete XML document: the end tag </A> closes no open element"},
    {"broken_behind_a_stray_end_tag", "<r></x>\n<b A>",
     "x.xml:1:4: not a complete XML document: the end tag </x> closes no open element"},
    {"ends_inside_a_tag", "<r/", "x.xml: not a complete XML document: it ends early"},
    {"nothing", "", "x.xml: not a complete XML document: it ends early"},
};

INSTANTIATE_TEST_SUITE_P(Documents, ReaderFailure, ::testing::ValuesIn(kWhereCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Reader, ASourceThatRefusesToBeReadFailsWithItsReason) {
    // A folder opens like a file, and its buffer throws on the first read.
    std::ifstream folder("/", std::ios::binary);
    ASSERT_TRUE(folder.is_open());
    // The read error is reported with the system's reason and without a line, so it can be told
    // from a document that is malformed.
    EXPECT_EQ(FailureOf(folder), "x.xml: cannot read: Is a directory");
    EXPECT_TRUE(folder.bad());

    // A C stream whose descriptor is closed under it, as a standard input
    // closed by the caller.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // From here the C stream holds the descriptor, and closing it directly pulls it away
    // underneath. Nothing may open another descriptor before the read, or the freed number could
    // be reused and the read would reach the wrong source.
    FILE* file = fdopen(fds[0], "r");
    ASSERT_NE(file, nullptr);
    close(fds[0]);
    close(fds[1]);
    __gnu_cxx::stdio_filebuf<char> gone(file, std::ios::in);
    std::istream in(&gone);
    // The stream would now throw on a read error, yet the reader must still return normally with
    // the message filled in.
    in.exceptions(std::ios::badbit);
    std::string message;
    EXPECT_NO_THROW(message = FailureOf(in));
    EXPECT_EQ(message, "x.xml: cannot read: Bad file descriptor");
    // A buffer built from a C stream does not close it, so the test has to. The descriptor is
    // already gone; this call is for the stream's own memory.
    std::fclose(file);
}

TEST(Reader, ContinuesFromAHandedOverTag) {
    std::istringstream in("<x A=\"1\">t<b/></x>");
    // The caller reads the start tag first and may look at it before deciding to go on. The tag
    // stays the caller's to free; the element reader only borrows it.
    std::unique_ptr<TXMLTag, void (*)(TXMLTag*)> tag(TXMLTag::Read(in), TXMLTag::Free);
    ASSERT_TRUE(tag);
    TOwnedString name;
    // Asking for the kind, the name and the attribute count must not use the tag up: the element
    // read afterwards still gets its name x and the child A=1.
    EXPECT_EQ(tag->GetKindAndName(&name), tkOpen);
    EXPECT_STREQ(name.Get(), "x");
    ASSERT_EQ(tag->GetAttributeCount(), 1);
    // The stream already stands behind the start tag, so only the content and the end tag are read
    // from it.
    ElementPtr element(TXMLElement::Read(in, tag.get()), TXMLElement::Free);
    ASSERT_TRUE(element);
    EXPECT_EQ(Dump(element.get()), "x=t{A=1,b}");
}

TEST(Reader, AHandedOverElementLeftOpenIsNamedWithoutALine) {
    // Its start tag was read by another reader: where it stood is not known.
    std::istringstream in("<x A=\"1\">\n<b>t</b>");
    std::unique_ptr<TXMLTag, void (*)(TXMLTag*)> tag(TXMLTag::Read(in), TXMLTag::Free);
    ASSERT_TRUE(tag);
    TXMLReadError error;
    ElementPtr element(TXMLElement::Read(in, tag.get(), &error), TXMLElement::Free);
    EXPECT_FALSE(element);
    EXPECT_EQ(error.Message("x.xml"),
              "x.xml: not a complete XML document: it ends early: <x> is not closed");
}

struct TagCase {
    const char* input;
    TXMLTagKind kind;
    const char* name;
};

TEST(Reader, TagKinds) {
    const TagCase cases[] = {
        {"<a>", tkOpen, "a"},
        {"</ a>", tkClose, "a"},
        {"<a/>", tkEmpty, "a"},
        {"<!-- c -->", tkComment, nullptr},
        {"<?xml ?>", tkInstruction, "l"},
    };
    for (const TagCase& c : cases) {
        std::istringstream in(c.input);
        std::unique_ptr<TXMLTag, void (*)(TXMLTag*)> tag(TXMLTag::Read(in), TXMLTag::Free);
        ASSERT_TRUE(tag) << c.input;
        EXPECT_EQ(tag->GetKind(), c.kind) << c.input;
        if (c.name)
            EXPECT_STREQ(tag->GetName(), c.name) << c.input;
        else
            EXPECT_EQ(tag->GetName(), nullptr) << c.input;
    }
    // Two comments in a row, so skipping just one would return the second comment, whose name is
    // null.
    std::istringstream comments("<!-- a --><!-- b --><z>");
    std::unique_ptr<TXMLTag, void (*)(TXMLTag*)> tag(TXMLTag::ReadSkippingComments(comments),
                                                     TXMLTag::Free);
    ASSERT_TRUE(tag);
    EXPECT_STREQ(tag->GetName(), "z");
}

TEST(Membuf, ReadUntilAndSkips) {
    const char* text = "  key = value  ;rest";
    const char* cursor = text;
    // The buffer works on the caller's pointer through its address, so reading moves cursor itself
    // and sets it to null once the text is used up.
    TXMLMembuf buf(&cursor);
    TOwnedString part;
    // Leading blanks are passed over without being counted, while trailing ones count but are
    // trimmed from the result: "key " gives 4 and the text key. In the same way "value  " gives 7
    // below.
    EXPECT_EQ(buf.ReadUntil(&part, "=", true), 4);
    EXPECT_STREQ(part.Get(), "key");
    // ReadUntil stops in front of the stop character, so it has to be stepped over before the next
    // part.
    buf.Skip(1);
    EXPECT_EQ(buf.ReadUntil(&part, ";", true), 7);
    EXPECT_STREQ(part.Get(), "value");
    buf.Skip(1);
    EXPECT_EQ(buf.ReadUntil(&part, "", false), 4);
    EXPECT_STREQ(part.Get(), "rest");
    EXPECT_EQ(buf.Cursor(), nullptr);
    // Minus one means there was nothing to read, and the holder keeps its earlier value, so
    // callers must look at the result before using the text.
    EXPECT_EQ(buf.ReadUntil(&part, "", false), -1);
    EXPECT_STREQ(part.Get(), "rest");
    buf.Skip(5);  // a used-up text stays used up
    EXPECT_EQ(buf.Cursor(), nullptr);

    const char* blanks = " \t ";
    TXMLMembuf blankBuf(&blanks);
    // A text of blanks alone counts as nothing to read when trimming, and it is still used up.
    EXPECT_EQ(blankBuf.ReadUntil(&part, ";", true), -1);
    EXPECT_EQ(blanks, nullptr);
}

// No pair can mean two things. A text that does not begin with a name, or a value not in double
// quotes, just ends the list; a name without an equals sign or a value without its closing quote
// is a failure. Both give null, so only the flag tells them apart.
TEST(Membuf, AttributeReadTellsEndFromBroken) {
    struct Row {
        const char* text;
        const char* name;  // nullptr: no pair
        bool failed;
    };
    const Row rows[] = {
        {" a=\"1\"", "a", false}, {"  ", nullptr, false},   {"'x'", nullptr, false},
        {"a", nullptr, true},     {"a=\"1", nullptr, true}, {"a='1'", nullptr, false},
    };
    for (const Row& row : rows) {
        const char* cursor = row.text;
        TXMLMembuf buf(&cursor);
        // Starts as true so that the rows expecting false prove that Read writes the flag itself,
        // even when it finds no pair.
        bool failed = true;
        std::unique_ptr<TXMLAttribute, void (*)(TXMLAttribute*)> pair(
            TXMLAttribute::Read(buf, &failed), TXMLAttribute::Free);
        EXPECT_EQ(failed, row.failed) << row.text;
        if (row.name) {
            ASSERT_TRUE(pair) << row.text;
            EXPECT_STREQ(pair->GetName(), row.name);
        } else {
            EXPECT_FALSE(pair) << row.text;
        }
    }
}

TEST(TextHelpers, TrimAndDecode) {
    TOwnedString holder("old");
    AssignTrimmed(" \r\n a b \x1a", &holder);
    EXPECT_STREQ(holder.Get(), "a b");
    // Trimming a text down to nothing clears the holder; the earlier "a b" must not survive.
    AssignTrimmed(" \t ", &holder);
    EXPECT_FALSE(holder.HasValue());

    char text[] = "ab \t\r\n";
    TrimRight(text);
    EXPECT_STREQ(text, "ab");

    EXPECT_TRUE(IsCharInSet('\x1a', GetBlankChars()));
    // The terminating zero of the set's own string must not count as a member, or a scan over
    // blanks would run past the end of a text.
    EXPECT_FALSE(IsCharInSet('\0', GetBlankChars()));
    EXPECT_TRUE(IsCharInSet('_', GetNameStartChars()));
    EXPECT_FALSE(IsCharInSet('1', GetNameStartChars()));

    // Decoding works in place, so the text must be writable. Both "&;" and "&unknown;" become one
    // space, "&lt;" becomes "<", and the last ampersand, which has no semicolon, is dropped.
    char entities[] = "&;a&lt;&unknown;&";
    DecodeEntities(entities);
    EXPECT_STREQ(entities, " a< ");
}

}  // namespace
