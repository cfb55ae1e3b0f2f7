// The items of a block file (".ab"): a flat stream in which every item is
// one length byte followed by that many bytes. Texts are items as they
// are; numbers are items of 4 (integers) or 1 (flags) bytes, least
// significant first. Tags are texts formed from English keywords through the
// translation table, so a file reads back under the language it was written
// with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Collects the bytes of a block file in memory: a save, the unchanged test
// and the tests all write the same bytes.
class TBlockWriter {
  public:
    static constexpr size_t MaxItem = 255;

    // A text longer than one item can hold is cut to its first 255 bytes and
    // counted (see GetCutTexts).
    void WriteItem(std::string_view text);
    // width 4 or 1: the low bytes of value, least significant first.
    void WriteNumber(int32_t value, int32_t width);
    void WriteFlag(bool flag) { WriteNumber(flag ? 1 : 0, 1); }
    // A tag followed by its value.
    void WriteText(std::string_view tag, std::string_view text) {
        WriteItem(tag);
        WriteItem(text);
    }
    void WriteInt(std::string_view tag, int32_t value) {
        WriteItem(tag);
        WriteNumber(value, 4);
    }
    void WriteBool(std::string_view tag, bool flag) {
        WriteItem(tag);
        WriteFlag(flag);
    }

    // A tag followed by a relative path (UTF-8, as on disk) as the file keeps
    // it, in the code page. A path the code page cannot hold is noted (see
    // GetUnstorablePath) and written as ShownPath shows it: such bytes must
    // never reach a file, and a save that finds one writes nothing.
    void WritePath(std::string_view tag, std::string_view path);
    // The first path WritePath could not store; empty when there was none.
    const std::string& GetUnstorablePath() const { return FUnstorablePath; }

    // Items written before, as they stand.
    void WriteRaw(std::string_view items) { FBytes.append(items); }

    const std::string& GetBytes() const { return FBytes; }
    std::string TakeBytes() { return std::move(FBytes); }
    // How many texts were cut since construction.
    int32_t GetCutTexts() const { return FCutTexts; }

  private:
    std::string FBytes;
    int32_t FCutTexts = 0;
    std::string FUnstorablePath;
};

// Reads the items of a block file held in memory. Every length is checked
// against what is left, and the reader remembers where the first failing
// item began, so a caller can say where the file went wrong.
class TBlockReader {
  public:
    explicit TBlockReader(std::string_view bytes) : FBytes(bytes) {}

    // The next item as text; a view into the bytes. false when the bytes end
    // before the item does (text then holds what there was).
    bool ReadItem(std::string_view& text);
    // A number item into a field of width bytes (4 or 1), least significant
    // byte first. Writers give every number the width of its field, so an
    // item of another length is damage: false then, the item placed as the
    // failure, the field unchanged; false too when the bytes end first.
    bool ReadNumber(int32_t& field, int32_t width = 4);
    // A flag: one byte, 0 or 1; any other item fails as a number does.
    bool ReadFlag(bool& flag);
    // Reads an item into a text; false as ReadItem.
    bool ReadText(std::string& text);
    // Passes over one item.
    bool SkipItem() {
        std::string_view ignored;
        return ReadItem(ignored);
    }

    bool AtEnd() const { return FPos >= FBytes.size(); }
    size_t GetPosition() const { return FPos; }
    // Where an item this reader returned begins, its length byte included.
    size_t GetItemStart(std::string_view item) const {
        return size_t(item.data() - FBytes.data()) - 1;
    }
    // The items read since start, as they stand.
    std::string_view GetBytesFrom(size_t start) const { return FBytes.substr(start, FPos - start); }
    // Where the first failed read began, or the first item found not to
    // fit; npos while none failed.
    size_t GetFailPosition() const { return FFailPos; }
    // An item this reader returned that does not fit where it stands (a tag
    // out of place, a word its field does not allow): it becomes the place
    // of the failure unless an earlier one is known. Always false.
    bool Reject(std::string_view item) { return FailAt(GetItemStart(item)); }
    // The same for the byte at, which the reader has passed. Always false.
    bool FailAt(size_t at);
    // true when every byte has been read; otherwise the first byte left
    // becomes the place of the failure.
    bool Finish() { return AtEnd() || FailAt(FPos); }

  private:
    std::string_view FBytes;
    size_t FPos = 0;
    size_t FFailPos = std::string_view::npos;
};

// What a record's field reader made of a tag: Unknown for a tag the record
// does not have, which is damage like any other.
enum class TFieldRead { Unknown, Read, Failed };

inline TFieldRead FieldRead(bool ok) { return ok ? TFieldRead::Read : TFieldRead::Failed; }

// The tags a record has read so far. A writer gives each field of a record
// once; only its sub-records repeat. A field that comes again is where two
// records ran together, because a damaged length swallowed the end of one
// and the start of the next.
class TRecordTags {
  public:
    // Tags that may repeat: the record's sub-records. The list is kept, not
    // copied: its items must outlive this object (a braced list passed down
    // a call does).
    explicit TRecordTags(std::initializer_list<std::string_view> repeatable = {})
        : FRepeatable(repeatable) {}
    // false when tag is a field the record has read before.
    bool Add(std::string_view tag) {
        for (std::string_view repeatable : FRepeatable)
            if (tag == repeatable) return true;
        for (std::string_view seen : FSeen)
            if (tag == seen) return false;
        FSeen.push_back(tag);
        return true;
    }

  private:
    std::initializer_list<std::string_view> FRepeatable;
    std::vector<std::string_view> FSeen;
};

// Reads a record's fields up to its end tag: field(tag) reads the value or
// sub-record that follows a tag it knows. Every tag a writer puts in the
// record is one the reader knows, so a tag it does not know means the bytes
// went wrong: left alone, a damaged tag would pass for a field of some other
// version and the records after it for its value, and the file would load
// without them. false when the bytes end first, a field fails, or a tag is
// not the record's or a field comes twice (the reader then places the
// failure at that tag). repeatable names the record's sub-records.
template <class TField>
bool ReadRecordFields(TBlockReader& reader, std::string_view end,
                      std::initializer_list<std::string_view> repeatable, TField&& field) {
    TRecordTags seen(repeatable);
    std::string_view tag;
    for (;;) {
        if (!reader.ReadItem(tag)) return false;
        if (tag == end) return true;
        if (!seen.Add(tag)) return reader.Reject(tag);
        switch (field(tag)) {
            case TFieldRead::Unknown:
                return reader.Reject(tag);
            case TFieldRead::Failed: return false;
            case TFieldRead::Read: break;
        }
    }
}

// The same for a record of fields only.
template <class TField>
bool ReadRecordFields(TBlockReader& reader, std::string_view end, TField&& field) {
    return ReadRecordFields(reader, end, {}, std::forward<TField>(field));
}
