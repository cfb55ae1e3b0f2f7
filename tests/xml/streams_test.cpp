/*
 * Covers helpers that read and copy streams, streams that translate line ends, and a file whose
 * new contents appear only on commit. The first two groups work mostly on strings in memory, while
 * AtomicFileTest writes real files in a temporary folder and compares them byte for byte. The
 * groups meet in TAtomicFile, whose text mode must store the same CR LF line ends as TTextOStream.
 * Its calls run in the order Open, Stream, Commit; without Commit the old file stays.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/xml/xmltestutils.h"
#include "xml/atomicfile.h"
#include "xml/streamutils.h"
#include "xml/textmode.h"

namespace {

TEST(Streams, ReadStreamUntilStopsAtTheDelimiterOrTheMaximum) {
    // One byte more than the maximum, because a terminating zero follows the characters read:
    // after 10000 of them it goes to index 10000. The x put there beforehand proves that it was
    // written.
    std::vector<char> buffer(10001, 'x');
    std::istringstream full(std::string(10000, 'a'));
    EXPECT_EQ(ReadStreamUntil(full, buffer.data(), 10000, '\n'), 10000);
    EXPECT_EQ(buffer[10000], '\0');

    std::istringstream line("ab;cd");
    EXPECT_EQ(ReadStreamUntil(line, buffer.data(), 10, ';'), 2);
    EXPECT_STREQ(buffer.data(), "ab");
    EXPECT_EQ(line.get(), ';');  // the delimiter stays in the stream

    std::istringstream longer("abcdef");
    EXPECT_EQ(ReadStreamUntil(longer, buffer.data(), 4, ';'), 4);
    EXPECT_STREQ(buffer.data(), "abcd");
    EXPECT_EQ(longer.get(), 'e');
}

TEST(Streams, LengthKeepsThePosition) {
    std::istringstream in("0123456789");
    in.seekg(3);
    // The whole length counts, not the seven bytes left after position 3.
    EXPECT_EQ(GetStreamLength(in), 10);
    EXPECT_EQ(in.get(), '3');
}

TEST(Streams, CopiesPadWithZeros) {
    std::istringstream in("abc");
    std::ostringstream out;
    // Only three of the five bytes exist; the rest is filled with zeros, and the call still
    // reports success.
    EXPECT_TRUE(CopyStreamBytes(in, out, 5));
    // The explicit length keeps the two zeros, at which a plain C string would end.
    EXPECT_EQ(out.str(), std::string("abc\0\0", 5));

    std::istringstream whole("hello");
    // One byte is consumed first, yet the copy holds all of hello: CopyFileStream goes back to the
    // start.
    whole.get();
    std::ostringstream copy;
    EXPECT_TRUE(CopyFileStream(whole, copy));
    EXPECT_EQ(copy.str(), "hello");

    std::istringstream big(std::string(200000, 'q'));
    std::ostringstream bigCopy;
    EXPECT_TRUE(CopyStream(big, bigCopy));
    EXPECT_EQ(bigCopy.str().size(), 200000u);
}

struct TextModeCase {
    std::string written;
    std::string stored;
};

TEST(TextMode, LineFeedsAreStoredAsCrLf) {
    const TextModeCase cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"\n\n", "\r\n\r\n"},
        {"no line end", "no line end"},
        {"cr\r stays", "cr\r stays"},
    };
    for (const TextModeCase& c : cases) {
        std::ostringstream target;
        TTextOStream out(target);
        out << c.written;
        out.flush();
        EXPECT_EQ(target.str(), c.stored);
        // Piece by piece gives the same bytes.
        std::ostringstream byChar;
        // This stream is compared without a flush, so put has to pass each character on by itself.
        TTextOStream outByChar(byChar);
        for (char ch : c.written) outByChar.put(ch);
        EXPECT_EQ(byChar.str(), c.stored);
    }
}

TEST(TextMode, ReadersTakeLfAndCrLf) {
    // A CR is dropped only when an LF follows directly. The one in the last place of its input is
    // kept, although the reader has to look for a next character before it can tell.
    const TextModeCase cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\nb\n", "a\nb\n"},
        {"a\r\rb", "a\r\rb"},
        {"end\r", "end\r"},
        {std::string(5000, 'x') + "\n", std::string(5000, 'x') + "\r\n"},
    };
    for (const TextModeCase& c : cases) {
        std::istringstream source(c.stored);
        TTextIStream in(source);
        // Buffer iterators deliver each character, while formatted reading would skip the line
        // ends under test.
        std::string read(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(read, c.written);
    }
}

TEST(TextMode, FailuresOfTheTargetShow) {
    TAtomicFile notOpen("/nonexistent-folder/x");
    TTextOStream out(notOpen.Stream());
    out << "a\n";
    // A buffered failure may show only when the data goes out, so the state is checked after the
    // flush.
    out.flush();
    EXPECT_FALSE(out.good());
}

class AtomicFileTest : public ::testing::Test {
  protected:
    std::string Contents() { return ReadWholeFile(folder / "f.txt"); }
    TTempFolder folder;
    // Declared after folder because members are initialised in that order and the path is built
    // from it.
    std::string path = folder / "f.txt";
};

TEST_F(AtomicFileTest, NothingChangesUntilCommit) {
    { std::ofstream(path) << "old"; }
    {
        TAtomicFile file(path, TFileMode::Text);
        ASSERT_TRUE(file.Open());
        file.Stream() << "line 1\nline 2\n";
        EXPECT_EQ(Contents(), "old");
        ASSERT_TRUE(file.Commit()) << file.Error();
    }
    EXPECT_EQ(Contents(), "line 1\r\nline 2\r\n");
    {
        // Goes out of scope without a Commit, so its text must be discarded.
        TAtomicFile abandoned(path);
        ASSERT_TRUE(abandoned.Open());
        abandoned.Stream() << "never";
    }
    EXPECT_EQ(Contents(), "line 1\r\nline 2\r\n");
    // A temporary file left behind would appear here as a second name.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"f.txt"});
}

TEST_F(AtomicFileTest, KeepsThePermissions) {
    { std::ofstream(path) << "old"; }
    // Under the common umask 022 a new file would get 0644, so finding 0640 afterwards means that
    // the mode was carried over.
    chmod(path.c_str(), 0640);
    TAtomicFile file(path);
    ASSERT_TRUE(file.Open());
    file.Stream() << "new";
    ASSERT_TRUE(file.Commit());
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Blocks larger than the buffer go out directly, between the small writes
// still buffered before and after them.
TEST_F(AtomicFileTest, LargeBlocksKeepTheirPlaceAmongSmallWrites) {
    std::string large(200000, 'L');
    // Different bytes at both ends make a lost or misplaced edge visible in a block that is
    // otherwise all alike.
    large[0] = '<';
    large.back() = '>';
    TAtomicFile file(path, TFileMode::Binary, TAtomicFile::Unsynced);
    ASSERT_TRUE(file.Open());
    file.Stream() << "head";
    file.Stream().write(large.data(), static_cast<std::streamsize>(large.size()));
    file.Stream() << "middle";
    file.Stream().write(large.data(), 65536);
    file.Stream() << "tail";
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(Contents(), "head" + large + "middle" + large.substr(0, 65536) + "tail");
}

TEST_F(AtomicFileTest, CommitWithoutOpenFails) {
    TAtomicFile file(folder / "missing/f.txt");
    // The parent folder does not exist. Writing after the failed Open must do no harm, and Commit
    // must fail too, with an error that names the path.
    EXPECT_FALSE(file.Open());
    file.Stream() << "dropped";
    EXPECT_FALSE(file.Commit());
    EXPECT_NE(file.Error().find("missing/f.txt"), std::string::npos) << file.Error();
}

}  // namespace
