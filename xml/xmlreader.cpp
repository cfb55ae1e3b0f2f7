#include "xml/xmlreader.h"

#include <cerrno>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <fstream>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "xml/blockpool.h"

namespace {

constexpr char kBlanks[] = " \t\n\r\x04\x1a";
constexpr char kNameStart[] = "_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\x04' || c == '\x1a';
}

inline bool IsNameStart(char c) {
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline std::string_view Trimmed(const char* begin, const char* end) {
    while (begin < end && IsBlank(*begin)) ++begin;
    while (end > begin && IsBlank(end[-1])) --end;
    return std::string_view(begin, static_cast<size_t>(end - begin));
}

enum class TPairResult { Pair, End, Broken };

// One name="value" pair from the tag text between p and end.
TPairResult ParsePair(const char*& p, const char* end, std::string_view* name,
                      std::string_view* value) {
    while (p < end && IsBlank(*p)) ++p;
    if (p == end || !IsNameStart(*p)) return TPairResult::End;
    const char* equals =
        static_cast<const char*>(std::memchr(p, '=', static_cast<size_t>(end - p)));
    if (!equals) return TPairResult::Broken;
    const char* nameEnd = equals;
    while (nameEnd > p && IsBlank(nameEnd[-1])) --nameEnd;
    *name = std::string_view(p, static_cast<size_t>(nameEnd - p));
    const char* q = equals + 1;
    while (q < end && IsBlank(*q)) ++q;
    if (q == end || *q != '"') {
        p = q;
        return TPairResult::End;
    }
    ++q;
    if (q == end) {
        p = q;
        return TPairResult::End;
    }
    const char* close = static_cast<const char*>(std::memchr(q, '"', static_cast<size_t>(end - q)));
    if (!close) return TPairResult::Broken;
    *value = std::string_view(q, static_cast<size_t>(close - q));
    p = close + 1;
    return TPairResult::Pair;
}

}  // namespace

// A tag parsed in place in the reader's buffer; its views live until the
// next tag is read.
struct TTagView {
    TXMLTagKind Kind = tkOpen;
    std::string_view Name;
    std::vector<std::pair<std::string_view, std::string_view>> Attributes;
    bool HasEncoding = false;
    std::string Encoding;
    std::string Instruction;  // an instruction's text, quotes made single
    // The first "<" of the tag's text, kept only for a tag that opens an
    // element: how many line ends stand before it in the text, and its
    // distance from the tag's own "<" (when on that line) or from the last
    // of those line ends.
    bool HasLessThan = false;
    int64_t LessThanLines = 0;
    int64_t LessThanColumn = 0;
};

struct TXMLTagParser {
    // Parses the tag text [text, text + len) without changing it; the views
    // of the tag point into it.
    static bool Parse(const char* text, size_t len, TTagView& tag) {
        tag.Attributes.clear();
        tag.HasEncoding = false;
        tag.Name = {};
        if (len == 0) return false;
        size_t start = 0;
        size_t end = len;
        if (text[0] == '/') {
            tag.Kind = tkClose;
            start = 1;
        } else if (text[len - 1] == '/') {
            tag.Kind = tkEmpty;
            end = len - 1;
        } else if (len >= 3 && std::memcmp(text, "!--", 3) == 0 &&
                   std::memcmp(text + len - 2, "--", 2) == 0) {
            tag.Kind = tkComment;
            return true;
        } else if (text[0] == '?' && text[len - 1] == '?') {
            tag.Kind = tkInstruction;
            // The encoding is looked for with every double quote turned into
            // a single one, and so are the instruction's pairs: quoted pairs
            // therefore end its list at once.
            tag.Instruction.assign(text, len);
            for (char& c : tag.Instruction)
                if (c == '"') c = '\'';
            TakeEncoding(tag.Instruction, tag);
            text = tag.Instruction.data();
            start = len < 3 ? len : 3;
            end = len >= 2 ? len - 2 : 0;
            if (end < start) end = start;
        } else {
            tag.Kind = tkOpen;
        }
        const char* p = text + start;
        const char* stop = text + end;
        while (p < stop && IsBlank(*p)) ++p;
        const char* nameEnd = p;
        while (nameEnd < stop && !IsBlank(*nameEnd)) ++nameEnd;
        if (nameEnd == p) return false;
        tag.Name = std::string_view(p, static_cast<size_t>(nameEnd - p));
        if (nameEnd == stop) return true;
        const char* rest = nameEnd;
        for (;;) {
            std::string_view name, value;
            switch (ParsePair(rest, stop, &name, &value)) {
                case TPairResult::Pair:
                    tag.Attributes.emplace_back(name, value);
                    break;
                case TPairResult::End:
                    return true;
                case TPairResult::Broken:
                    return false;
            }
        }
    }

    static void TakeEncoding(const std::string& text, TTagView& tag) {
        size_t word = text.find("encoding");
        if (word == std::string::npos) return;
        size_t open = text.find('\'', word + 8);
        if (open == std::string::npos) return;
        size_t close = text.find('\'', open + 1);
        if (close == std::string::npos) return;
        std::string_view name = Trimmed(text.data() + open + 1, text.data() + close);
        if (name.empty()) return;
        tag.HasEncoding = true;
        tag.Encoding.assign(name);
    }
    static TXMLTag* ToTag(const TTagView& view) {
        auto* tag = new TXMLTag;
        tag->FKind = view.Kind;
        if (view.Kind != tkComment) tag->FName.Assign(view.Name);
        for (const auto& [name, value] : view.Attributes) {
            auto* attribute = new TXMLAttribute;
            attribute->FName.Assign(name);
            if (!value.empty()) attribute->FValue.Assign(value);
            tag->FAttributes.Add(attribute, [](void* item) {
                TXMLAttribute::Free(static_cast<TXMLAttribute*>(item));
            });
        }
        if (view.HasEncoding) tag->FEncoding.Assign(std::string_view(view.Encoding));
        return tag;
    }

    static void FromTag(const TXMLTag& tag, TTagView& view) {
        view.Kind = tag.FKind;
        view.Name = tag.FName.View();
        view.Attributes.clear();
        for (int32_t i = 0; i < tag.FAttributes.GetCount(); ++i) {
            auto* attribute = tag.FAttributes.ItemAs<TXMLAttribute>(i);
            view.Attributes.emplace_back(attribute->FName.View(), attribute->FValue.View());
        }
        view.HasEncoding = tag.FEncoding.HasValue();
        view.Encoding.assign(tag.FEncoding.View());
    }
};

namespace {

// An element being read: its last child so far, its name for its end tag,
// and where its start tag began: the offset of its "<", and the line once
// the lines up to there are counted.
struct TOpenElement {
    TXMLElement* Element;
    TXMLElement* Last;
    const char* Name;
    size_t NameLength;
    uint64_t Where;
    int64_t Line;
};

// The buffers of one thread's reads: runs that straddle two fillings of the
// stream's buffer are gathered here, so a document costs no allocation
// beyond its arena.
struct TReadBuffers {
    char Tag[kXMLTagLimit + 1];
    char Text[kXMLTextLimit + 1];
    TOpenElement Open[kXMLMaxDepth];
};

TReadBuffers& Buffers() {
    thread_local std::unique_ptr<TReadBuffers> buffers(new TReadBuffers);
    return *buffers;
}

// The caller's exception mask is put aside while reading: a failed read is
// answered by nullptr, never by a throw.
class TQuietStream {
  public:
    explicit TQuietStream(std::istream& in) : FIn(in), FMask(in.exceptions()) {
        in.exceptions(std::ios::goodbit);
    }
    ~TQuietStream() {
        try {
            FIn.exceptions(FMask);
        } catch (...) {
        }
    }

  private:
    std::istream& FIn;
    std::ios::iostate FMask;
};

// The get area of any stream buffer, reached through the one door the
// language leaves open to a derived class, so that the reader can search
// what is buffered in place and take exactly what it consumes.
struct TGetArea : std::streambuf {
    static char* Current(std::streambuf* buf) { return (buf->*&TGetArea::gptr)(); }
    static char* End(std::streambuf* buf) { return (buf->*&TGetArea::egptr)(); }
    static void Advance(std::streambuf* buf, size_t n) {
        while (n > 0) {
            int step = n > 1u << 30 ? 1 << 30 : static_cast<int>(n);
            (buf->*&TGetArea::gbump)(step);
            n -= static_cast<size_t>(step);
        }
    }
};

enum class TScan { Found, End, TooLong };

// The runs between tags of this dialect are a few characters long: they are
// sought sixteen bytes at a time without a call; longer ones go to memchr.
inline const char* Find(const char* at, size_t length, char c) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    for (; i + 16 <= length && i < 64; i += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
        if (int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))
            return at + i + __builtin_ctz(static_cast<unsigned>(hits));
    }
#endif
    if (length - i > 64) return static_cast<const char*>(std::memchr(at + i, c, length - i));
    for (; i < length; ++i)
        if (at[i] == c) return at + i;
    return nullptr;
}

// Names are a character or two long, below the length a call pays for.
inline bool SameBytes(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

#if defined(__SSE2__)
// Which of the sixteen bytes are c, one bit each.
inline unsigned Hits(__m128i bytes, char c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
}

// Which of the sixteen bytes are blanks.
inline unsigned Blanks(__m128i bytes) {
    const auto is = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    const __m128i blank = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(is(' '), is('\t')), _mm_or_si128(is('\n'), is('\r'))),
        _mm_or_si128(is('\x04'), is('\x1a')));
    return static_cast<unsigned>(_mm_movemask_epi8(blank));
}
#endif

// A blank ends a name; a "<" has no place in a tag.
inline bool HasBlankOrLessThan(std::string_view text) {
    for (char c : text)
        if (IsBlank(c) || c == '<') return true;
    return false;
}

// How far ahead of the element being freed the walk asks for memory.
constexpr size_t kReleaseLookahead = 1024;

// One-character names, the most of this dialect's, point here instead of
// taking room in the document; each sits at an even address.
struct TOneCharNames {
    alignas(2) char Names[256][2];
    constexpr TOneCharNames() : Names() {
        for (int c = 0; c < 256; ++c) Names[c][0] = static_cast<char>(c);
    }
};
constexpr TOneCharNames kOneCharNames;

}  // namespace

// One read document: its elements are cut from Elements in document order,
// their names and texts from Texts. A read element carries behind itself the
// pointers its flags announce: the root its document, then an element with an
// encoding that encoding's text.
struct TXMLDocument {
    TBlockArena Elements;
    TBlockArena Texts;

    static TXMLElement::TKind KindOf(const TXMLElement* element) {
        return static_cast<TXMLElement::TKind>(element->FChildren.FOwnerKind);
    }
    static size_t RecordSize(const TXMLElement* element) {
        size_t slots = (KindOf(element) == TXMLElement::kReadRoot ? 1 : 0) +
                       (element->FChildren.FOwnerHasEncoding ? 1 : 0);
        return sizeof(TXMLElement) + slots * sizeof(void*);
    }
    static const void* Slot(const TXMLElement* element, size_t index) {
        const void* value;
        std::memcpy(
            &value,
            reinterpret_cast<const char*>(element) + sizeof(TXMLElement) + index * sizeof(void*),
            sizeof value);
        return value;
    }
    static TXMLDocument* DocumentOf(const TXMLElement* element) {
        return static_cast<TXMLDocument*>(const_cast<void*>(Slot(element, 0)));
    }
    static const char* EncodingOf(const TXMLElement* element) {
        if (!element->FChildren.FOwnerHasEncoding) return nullptr;
        return static_cast<const char*>(
            Slot(element, KindOf(element) == TXMLElement::kReadRoot ? 1 : 0));
    }

    // The root of a new document, with the encoding of the instructions in
    // front of it.
    static TXMLElement* NewRoot(const TOwnedString& encoding) {
        auto* document = new TXMLDocument;
        return document->NewElement(TXMLElement::kReadRoot, encoding);
    }

    TXMLElement* NewElement(TXMLElement::TKind kind, const TOwnedString& encoding) {
        const bool hasEncoding = encoding.HasValue();
        const void* slots[2];
        size_t n = 0;
        if (kind == TXMLElement::kReadRoot) slots[n++] = this;
        if (hasEncoding) slots[n++] = CopyText(encoding.View());
        char* block = static_cast<char*>(
            Elements.Take(sizeof(TXMLElement) + n * sizeof(void*), alignof(TXMLElement)));
        auto* element = ::new (block) TXMLElement;
        element->FChildren.FOwnerKind = kind;
        element->FChildren.FOwnerHasEncoding = hasEncoding;
        if (n > 0) std::memcpy(block + sizeof(TXMLElement), slots, n * sizeof(void*));
        return element;
    }

    // A new element behind last among parent's children (the first when
    // last is nullptr).
    TXMLElement* NewChild(TXMLElement* parent, TXMLElement* last) {
        auto* element =
            ::new (Elements.Take(sizeof(TXMLElement), alignof(TXMLElement))) TXMLElement;
        element->FChildren.FOwnerKind = TXMLElement::kRead;
        Link(parent, last, element);
        return element;
    }

    static void Link(TXMLElement* parent, TXMLElement* last, TXMLElement* element) {
        if (last)
            last->FNext = element;
        else
            parent->FChildren.FFirst = element;
        ++parent->FChildren.FCount;
    }

    char* CopyText(std::string_view text) {
        auto* copy = static_cast<char*>(Texts.TakeText(text.size() + 1));
        // Most texts are a few characters: copied without a call, in two
        // words that may overlap.
        const size_t n = text.size();
        if (n >= 8 && n <= 16) {
            std::memcpy(copy, text.data(), 8);
            std::memcpy(copy + n - 8, text.data() + n - 8, 8);
        } else if (n >= 4 && n < 8) {
            std::memcpy(copy, text.data(), 4);
            std::memcpy(copy + n - 4, text.data() + n - 4, 4);
        } else if (n < 4) {
            for (size_t i = 0; i < n; ++i) copy[i] = text[i];
        } else {
            std::memcpy(copy, text.data(), text.size());
        }
        copy[text.size()] = '\0';
        return copy;
    }

    void SetName(TXMLElement* element, std::string_view name) {
        element->FName.Borrow(name.size() == 1
                                  ? kOneCharNames.Names[static_cast<unsigned char>(name[0])]
                                  : CopyText(name));
    }

    void SetText(TXMLElement* element, std::string_view text) {
        SetText(element, text, Find(text.data(), text.size(), '&') != nullptr);
    }

    // decode: the text holds an entity.
    void SetText(TXMLElement* element, std::string_view text, bool decode) {
        char* copy = CopyText(text);
        if (decode) DecodeEntities(copy);
        element->FText.Borrow(copy);
    }

    // Gives back what element's subtree holds outside the arena: texts set
    // by hand, and elements added by hand (made ones, other documents).
    static void ReleaseTree(TXMLElement* element) {
        for (TXMLElement* child = element->FChildren.FFirst; child;) {
            TXMLElement* next = child->FNext;
            // The elements were cut in the order of this walk: what lies a
            // little ahead in memory is what the walk reads next.
            __builtin_prefetch(reinterpret_cast<const char*>(child) + kReleaseLookahead);
            if (KindOf(child) == TXMLElement::kRead)
                ReleaseTree(child);
            else
                delete child;
            child = next;
        }
        element->FName.~TXMLText();
        element->FText.~TXMLText();
    }
};

// ReleaseTree never runs ~TXMLElement on a read element: it gives back the
// texts and the children added by hand and lets the arena take the rest.
// This mirror of the members stops the build when a member is added, so
// whoever adds one decides how it is freed there.
struct TXMLElementMembers {
    TXMLText Name;
    TXMLText Text;
    TXMLElement* Next;
    TXMLChildren Children;
};
static_assert(sizeof(TXMLElement) == sizeof(TXMLElementMembers),
              "a new member of TXMLElement must be released in ReleaseTree");
static_assert(sizeof(TXMLElement) % alignof(void*) == 0);

TXMLElement::~TXMLElement() {
    for (TXMLElement* child = FChildren.FFirst; child;) {
        TXMLElement* next = child->FNext;
        delete child;
        child = next;
    }
}

void TXMLElement::operator delete(TXMLElement* element, std::destroying_delete_t) {
    if (!element) return;
    switch (TXMLDocument::KindOf(element)) {
        case kMade:
            element->~TXMLElement();
            GivePoolBlock(element, sizeof(TXMLElement));
            break;
        case kReadRoot: {
            TXMLDocument* document = TXMLDocument::DocumentOf(element);
            TXMLDocument::ReleaseTree(element);
            delete document;
            break;
        }
        case kRead:
            // Deleted from its tree early: the memory goes with the root.
            TXMLDocument::ReleaseTree(element);
            TBlockArena::Retire(element, TXMLDocument::RecordSize(element));
            break;
    }
}

const char* TXMLElement::GetEncoding() const {
    return TXMLDocument::EncodingOf(this);
}

TXMLElement* TXMLElement::GetChild(int32_t index) const {
    if (index < 0 || index >= FChildren.FCount) return nullptr;
    TXMLElement* child = FChildren.FFirst;
    while (index-- > 0 && child) child = child->FNext;
    return child;
}

void TXMLChildren::Add(TXMLElement* element) {
    if (!element) return;
    element->FNext = nullptr;
    if (!FFirst) {
        FFirst = element;
    } else {
        TXMLElement* last = FFirst;
        while (last->FNext) last = last->FNext;
        last->FNext = element;
    }
    ++FCount;
}

void TXMLChildren::Delete(int32_t index) {
    if (index < 0 || index >= FCount || !FFirst) return;
    TXMLElement* element = FFirst;
    if (index == 0) {
        FFirst = element->FNext;
    } else {
        TXMLElement* before = FFirst;
        for (int32_t i = 1; i < index && before->FNext; ++i) before = before->FNext;
        element = before->FNext;
        if (!element) return;
        before->FNext = element->FNext;
    }
    --FCount;
    element->FNext = nullptr;
    delete element;
}

void TXMLText::Assign(std::string_view text) {
    // The copy is made before the old value goes: text may lie inside it.
    char* copy = new char[text.size() + 1];
    if (!text.empty()) std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    FreeOwned();
    FValue = reinterpret_cast<uintptr_t>(copy) | kOwned;
}

struct TXMLElementReader {
    std::istream& In;
    std::streambuf* Source;
    // The unread part of what the source has buffered; handed back to the
    // source (Commit) before it is asked for more and when the reader goes.
    const char* At = nullptr;
    const char* End = nullptr;
    TReadBuffers& B;
    TTagView Tag;
    bool OpenerRead = false;  // the "<" of the next tag is already consumed
    TXMLDocument* Document = nullptr;

    // Where the reader is, for a failure's message. Lines are counted only
    // when a stretch of the buffer is handed back, so a read pays one quick
    // count per byte and a note per tag. Offsets count from the first byte
    // this reader saw.
    const char* ChunkStart = nullptr;  // first byte of the get area not yet counted
    uint64_t ChunkOffset = 0;          // offset of ChunkStart
    int64_t Lines = 0;                 // line ends before ChunkStart
    uint64_t LineStart = 0;            // offset of the first byte of the line of ChunkStart
    // The start of what is being read (a tag, or the run before it): while
    // pending, a byte of the get area whose line and column are not yet
    // worked out.
    const char* MarkAt = nullptr;
    bool MarkPending = false;
    int64_t MarkLine = 1;
    int64_t MarkColumn = 1;
    uint64_t MarkOffset = 0;  // once placed
    bool SawEnd = false;
    bool Unreadable = false;
    int ReadErrno = 0;
    // The innermost open element (nullptr before the root), kept up to date
    // before every call that may count lines or fail, so that the lines of
    // the open elements are counted with the rest.
    TOpenElement* Top = nullptr;
    bool RootHandedOver = false;  // its start tag was read elsewhere: no line
    // The outermost open element whose start tag was no proper one (an end
    // tag of no open element, or a tag holding a "<"): the document can only
    // end early, and the blame is its. Valid while that element is open,
    // which its frame still holding Where tells.
    struct TSuspect {
        TOpenElement* Frame = nullptr;
        uint64_t Where = 0;
        TXMLReadError::TReason Reason = TXMLReadError::Unsaid;
        int64_t Line = 0;
        int64_t Column = 0;
        std::string Name;
    } Suspect;
    TXMLReadError::TReason Reason = TXMLReadError::Unsaid;  // of a Broken read
    TXMLReadError Failure;

    explicit TXMLElementReader(std::istream& in) : In(in), Source(in.rdbuf()), B(Buffers()) {
        if (Source) LookAtSource();
    }
    ~TXMLElementReader() { Commit(); }
    TXMLElementReader(const TXMLElementReader&) = delete;
    TXMLElementReader& operator=(const TXMLElementReader&) = delete;

    void Commit() {
        if (!Source) return;
        Account(At);
        const char* current = TGetArea::Current(Source);
        if (At != current) TGetArea::Advance(Source, static_cast<size_t>(At - current));
    }

    // Takes the source's get area as it stands now: any call into the source
    // may have moved or replaced it.
    void LookAtSource() {
        At = TGetArea::Current(Source);
        End = TGetArea::End(Source);
        ChunkStart = At;
    }

    // One pass over every byte a read takes: each line end subtracts -1
    // from its byte lane, and the lanes are summed before any can wrap
    // (4 * 63 < 256).
    static int64_t CountLineEnds(const char* from, const char* to) {
        int64_t count = 0;
        const char* p = from;
#if defined(__SSE2__)
        const __m128i newline = _mm_set1_epi8('\n');
        const auto ends = [&](int k) {
            return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)),
                                  newline);
        };
        while (to - p >= 64) {
            __m128i lanes = _mm_setzero_si128();
            for (int i = 0; i < 63 && to - p >= 64; ++i, p += 64)
                lanes = _mm_sub_epi8(lanes, _mm_add_epi8(_mm_add_epi8(ends(0), ends(16)),
                                                         _mm_add_epi8(ends(32), ends(48))));
            const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
            count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
        }
#endif
        for (; p < to; ++p) count += *p == '\n';
        return count;
    }

    // The offset of the line that byte to (in [ChunkStart, End]) lies on.
    uint64_t LineStartBefore(const char* to) const {
        for (const char* p = to; p > ChunkStart; --p)
            if (p[-1] == '\n') return ChunkOffset + static_cast<uint64_t>(p - ChunkStart);
        return LineStart;
    }

    // Counts the lines of [ChunkStart, to) into the running position,
    // placing the mark on the way when it lies there.
    void Account(const char* to) {
        if (to <= ChunkStart) return;
        if (MarkPending && MarkAt < to) PlaceMark();
        // The open elements that began in the stretch, the top few frames,
        // get their lines on the way.
        const uint64_t toOffset = ChunkOffset + static_cast<uint64_t>(to - ChunkStart);
        const char* counted = ChunkStart;
        if (Top) {
            TOpenElement* frame = Top + 1;
            while (frame > B.Open && frame[-1].Where >= ChunkOffset) --frame;
            for (; frame <= Top && frame->Where < toOffset; ++frame) {
                const char* at = ChunkStart + (frame->Where - ChunkOffset);
                Lines += CountLineEnds(counted, at);
                counted = at;
                frame->Line = Lines + 1;
            }
        }
        Lines += CountLineEnds(counted, to);
        LineStart = LineStartBefore(to);
        ChunkOffset += static_cast<uint64_t>(to - ChunkStart);
        ChunkStart = to;
    }

    // Works out the line and column of the mark, which lies in
    // [ChunkStart, End].
    void PlaceMark() {
        MarkOffset = ChunkOffset + static_cast<uint64_t>(MarkAt - ChunkStart);
        MarkLine = Lines + CountLineEnds(ChunkStart, MarkAt) + 1;
        MarkColumn = static_cast<int64_t>(ChunkOffset + static_cast<uint64_t>(MarkAt - ChunkStart) -
                                          LineStartBefore(MarkAt)) +
                     1;
        MarkPending = false;
    }

    // Marks the byte at the cursor; paid per tag, so it only notes it.
    void Mark() {
        MarkAt = At;
        MarkPending = true;
    }

    // Marks the byte just consumed; paid per tag as well.
    void MarkBefore() {
        if (At == ChunkStart) [[unlikely]] {
            MarkTaken();
        } else {
            MarkAt = At - 1;
            MarkPending = true;
        }
    }

    // The byte just consumed was taken one by one (TakeOneByOne): it lies
    // before the get area and is placed at once; it ends no line. Kept out
    // of the tag's path, which must stay small enough to be inlined.
    [[gnu::noinline]] void MarkTaken() {
        MarkOffset = ChunkOffset - 1;
        MarkLine = Lines + 1;
        MarkColumn = static_cast<int64_t>(ChunkOffset - 1 - LineStart) + 1;
        MarkPending = false;
    }

    // A byte taken from the source one call at a time.
    void CountTaken(char c) {
        ++ChunkOffset;
        if (c == '\n') ++Lines, LineStart = ChunkOffset;
    }

    // Notes where the element of frame began, from the mark on its start
    // tag's "<"; and when that tag was no proper start tag, and no such
    // element is open already, blames it.
    void NoteStart(TOpenElement* frame) {
        if (RootHandedOver && frame == B.Open) {
            frame->Where = 0;
            return;
        }
        if (MarkPending) {
            frame->Where = ChunkOffset + static_cast<uint64_t>(MarkAt - ChunkStart);
        } else {
            frame->Where = MarkOffset;
            frame->Line = MarkLine;
        }
        if ((Tag.Kind == tkClose || Tag.HasLessThan) && !SuspectOpen()) [[unlikely]]
            NoteSuspect(frame);
    }

    bool SuspectOpen() const {
        return Suspect.Frame && Top && Suspect.Frame <= Top &&
               Suspect.Frame->Where == Suspect.Where;
    }

    [[gnu::noinline]] void NoteSuspect(TOpenElement* frame) {
        // Counted up to here, so the mark is placed; the next count starts
        // here, so a document of many such tags is still counted once.
        Account(At);
        if (MarkPending) PlaceMark();
        Suspect.Frame = frame;
        Suspect.Where = frame->Where;
        if (Tag.HasLessThan) {
            Suspect.Reason = TXMLReadError::LessThanInTag;
            Suspect.Line = MarkLine + Tag.LessThanLines;
            Suspect.Column =
                Tag.LessThanLines == 0 ? MarkColumn + Tag.LessThanColumn : Tag.LessThanColumn;
            Suspect.Name.clear();
        } else {
            Suspect.Reason = TXMLReadError::EndTagClosesNothing;
            Suspect.Line = MarkLine;
            Suspect.Column = MarkColumn;
            Suspect.Name.assign(Tag.Name);
        }
    }

    // Tells why the read failed; called before the partial tree goes, as
    // the open elements' names live in it.
    void Report(TXMLReadError& error) {
        error = TXMLReadError();
        if (Unreadable) {
            error.Kind = TXMLReadError::Unreadable;
            error.Errno = ReadErrno;
            return;
        }
        if (SuspectOpen()) {
            error.Kind = TXMLReadError::Broken;
            error.Reason = Suspect.Reason;
            error.Line = Suspect.Line;
            error.Column = Suspect.Column;
            error.Element = Suspect.Name;
            return;
        }
        if (SawEnd) {
            error.Kind = TXMLReadError::EndsEarly;
            if (Top) {
                Account(At);
                error.Element.assign(Top->Name, Top->NameLength);
                error.Line = RootHandedOver && Top == B.Open ? 0 : Top->Line;
            }
            return;
        }
        if (MarkPending) PlaceMark();
        error.Kind = TXMLReadError::Broken;
        error.Reason = Reason;
        error.Line = MarkLine;
        error.Column = MarkColumn;
    }

    // Reads the characters before delimiter, at most max of them, and
    // consumes the delimiter. The characters are given as a view: into the
    // source's buffer when they lie there whole (valid until the source is
    // called again), otherwise into out (nullptr: only counted). TooLong when more
    // than max come before the delimiter: max characters are consumed then.
    // Nothing after the delimiter is taken from the stream.
    TScan Scan(char delimiter, char* out, size_t max, std::string_view* text) {
        size_t available = static_cast<size_t>(End - At);
        size_t look = available < max + 1 ? available : max + 1;
        if (const char* hit = Find(At, look, delimiter)) {
            *text = std::string_view(At, static_cast<size_t>(hit - At));
            At = hit + 1;
            return TScan::Found;
        }
        if (look == max + 1) {
            *text = std::string_view(At, max);
            At += max;
            return TScan::TooLong;
        }
        return ScanAcross(delimiter, out, max, text);
    }

    // Scan for a run that goes on behind what is buffered.
    TScan ScanAcross(char delimiter, char* out, size_t max, std::string_view* text) {
        size_t n = 0;
        auto done = [&](TScan result) {
            *text = std::string_view(out ? out : "", out ? n : 0);
            return result;
        };
        if (!Source) {
            Unreadable = true;
            return done(TScan::End);
        }
        for (;;) {
            if (At == End) {
                Commit();
                TScan result;
                if (TakeOneByOne(delimiter, out, max, n, &result)) return done(result);
            }
            size_t available = static_cast<size_t>(End - At);
            size_t room = max - n;
            size_t look = available < room + 1 ? available : room + 1;
            const char* hit = Find(At, look, delimiter);
            if (hit && n == 0) {
                *text = std::string_view(At, static_cast<size_t>(hit - At));
                At = hit + 1;
                return TScan::Found;
            }
            size_t take = hit ? static_cast<size_t>(hit - At) : (look == room + 1 ? room : look);
            if (out && take > 0) std::memcpy(out + n, At, take);
            n += take;
            At += take;
            if (hit) {
                ++At;
                return done(TScan::Found);
            }
            if (look == room + 1) return done(TScan::TooLong);
        }
    }

    // ScanAcross where nothing is buffered: characters are taken from the
    // source one call each (a source without a buffer, a C stdin, is read so
    // to the end), and only the one behind max characters is looked at
    // first, since it stays in the stream unless it is the delimiter. false,
    // with n characters gathered, once the source holds a buffer to scan;
    // otherwise the scan's result.
    bool TakeOneByOne(char delimiter, char* out, size_t max, size_t& n, TScan* result) {
        // A file buffer throws when the system refuses a read (a folder, a
        // closed descriptor); the read then fails with the reason.
        try {
            return TakeOneByOneOrThrow(delimiter, out, max, n, result);
        } catch (const std::ios_base::failure& failure) {
            const std::error_code& code = failure.code();
            return Refused(code.category() == std::system_category() && code.value() != 0
                               ? code.value()
                               : errno,
                           result);
        } catch (...) {
            return Refused(errno, result);
        }
    }

    bool Refused(int code, TScan* result) {
        Unreadable = true;
        ReadErrno = code;
        In.setstate(std::ios::badbit);
        LookAtSource();
        *result = TScan::End;
        return true;
    }

    bool TakeOneByOneOrThrow(char delimiter, char* out, size_t max, size_t& n, TScan* result) {
        using Traits = std::streambuf::traits_type;
        while (At == End) {
            // Committed, so the get area starts at the cursor (or there is
            // none) and a mark there is the byte about to be taken.
            if (MarkPending && MarkAt == At) {
                MarkOffset = ChunkOffset;
                MarkLine = Lines + 1;
                MarkColumn = static_cast<int64_t>(ChunkOffset - LineStart) + 1;
                MarkPending = false;
            }
            errno = 0;
            Traits::int_type c = n < max ? Source->sbumpc() : Source->sgetc();
            LookAtSource();
            if (Traits::eq_int_type(c, Traits::eof())) {
                In.setstate(std::ios::eofbit);
                SawEnd = true;
                *result = TScan::End;
                return true;
            }
            char ch = Traits::to_char_type(c);
            if (n < max) CountTaken(ch);
            if (n == max) {
                if (ch != delimiter) {
                    *result = TScan::TooLong;
                    return true;
                }
                Source->sbumpc();
                CountTaken(ch);
                LookAtSource();
            }
            if (ch == delimiter) {
                *result = TScan::Found;
                return true;
            }
            if (out) out[n] = ch;
            ++n;
        }
        return false;
    }

    // Reads the next tag into Tag. The end tag of an element named ending,
    // written plainly as the system writes it, is known without parsing.
    // Inlined into the element's loop, where the reader spends its time: as
    // a call it costs a sixth more instructions per document.
    [[gnu::always_inline]] bool ReadTag(std::string_view ending = {}) {
        std::string_view text;
        if (!OpenerRead) {
            Mark();
            if (Scan('<', nullptr, kXMLTagLimit, &text) != TScan::Found) return false;
            MarkBefore();
        }
        OpenerRead = false;
        if (Scan('>', B.Tag, kXMLTagLimit, &text) != TScan::Found) return false;
        if (!ending.empty() && text.size() == ending.size() + 1 && text[0] == '/' &&
            SameBytes(text.data() + 1, ending.data(), ending.size())) {
            Tag.Kind = tkClose;
            Tag.Name = text.substr(1);
            Tag.Attributes.clear();
            Tag.HasEncoding = false;
            return true;
        }
        // A start tag of a short name alone, as the system writes nearly
        // all, needs no parsing.
        if (text.size() <= 16 && !text.empty() && IsNameStart(text[0]) && text.back() != '/' &&
            !HasBlankOrLessThan(text)) {
            Tag.Kind = tkOpen;
            Tag.Name = text;
            Tag.Attributes.clear();
            Tag.HasEncoding = false;
            Tag.HasLessThan = false;
            return true;
        }
        Tag.HasLessThan = false;
        if (const char* lessThan = Find(text.data(), text.size(), '<')) [[unlikely]]
            NoteLessThan(text, lessThan);
        return TXMLTagParser::Parse(text.data(), text.size(), Tag);
    }

    // Where in the tag's text its first "<" stands.
    [[gnu::noinline]] void NoteLessThan(std::string_view text, const char* lessThan) {
        Tag.HasLessThan = true;
        Tag.LessThanLines = 0;
        const char* lineStart = nullptr;
        for (const char* p = text.data(); p < lessThan; ++p)
            if (*p == '\n') ++Tag.LessThanLines, lineStart = p + 1;
        Tag.LessThanColumn = lineStart ? lessThan - lineStart + 1 : lessThan - text.data() + 1;
    }

    [[gnu::always_inline]] bool ReadTagSkippingComments(std::string_view ending = {}) {
        do {
            if (!ReadTag(ending)) return false;
        } while (Tag.Kind == tkComment);
        return true;
    }

    // Passes over the instructions in front of an element's start tag; the
    // last encoding among them goes into encoding.
    bool SkipInstructions(TOwnedString& encoding) {
        while (Tag.Kind == tkInstruction) {
            if (Tag.HasEncoding) encoding.Assign(std::string_view(Tag.Encoding));
            if (!ReadTagSkippingComments()) return false;
        }
        return true;
    }

    // Reads the element whose start tag is in Tag (haveTag) or comes next,
    // as the root of a new document.
    // On failure Failure tells why.
    TXMLElement* ReadRoot(bool haveTag) {
        TXMLElement* root = ReadRootOrNothing(haveTag);
        Top = nullptr;
        return root;
    }

    TXMLElement* ReadRootOrNothing(bool haveTag) {
        RootHandedOver = haveTag && Tag.Kind != tkInstruction;
        TOwnedString encoding;
        if ((!haveTag && !ReadTagSkippingComments()) || !SkipInstructions(encoding)) {
            Report(Failure);
            return nullptr;
        }
        TXMLElement* root = TXMLDocument::NewRoot(encoding);
        Document = TXMLDocument::DocumentOf(root);
        if (ReadBody(root)) return root;
        Report(Failure);
        TXMLElement::Free(root);
        return nullptr;
    }

    // Reads the root, already made, from its start tag in Tag up to its end
    // tag. The open elements are kept in B.Open, one frame per level, and
    // the plain part of the document goes through ReadPlainRun.
    bool ReadBody(TXMLElement* root) {
        TOpenElement* const base = B.Open;
        TOpenElement* top = base;
        TXMLElement* element = root;
        for (;;) {
            // element, already linked, has its start tag in Tag.
            top->Element = element;
            top->Last = nullptr;
            Document->SetName(element, Tag.Name);
            // Tag's views go with the next tag read; the element's own copy
            // stays.
            top->Name = element->FName.Get();
            top->NameLength = Tag.Name.size();
            Top = top;
            NoteStart(top);
            for (const auto& [name, value] : Tag.Attributes) {
                top->Last = Document->NewChild(element, top->Last);
                Document->SetName(top->Last, name);
                if (!value.empty()) Document->SetText(top->Last, value);
            }
            bool closed = Tag.Kind == tkEmpty;
            if (!closed) {
                std::string_view raw;
                TScan scan = Scan('<', B.Text, kXMLTextLimit, &raw);
                if (scan == TScan::End) return false;
                // A longer text loses the rest with the skip before the next
                // tag.
                OpenerRead = scan == TScan::Found;
                if (OpenerRead) MarkBefore();
                std::string_view text = Trimmed(raw.data(), raw.data() + raw.size());
                if (!text.empty()) Document->SetText(element, text);
            }
            for (;;) {
                if (closed) {
                    if (top == base) return true;
                    --top;
                    closed = false;
                    continue;
                }
                if (ReadPlainRun(top)) return true;
                Top = top;
                const std::string_view name(top->Name, top->NameLength);
                if (!ReadTagSkippingComments(name)) return false;
                if (Tag.Kind == tkClose && Tag.Name.size() == name.size() &&
                    SameBytes(Tag.Name.data(), name.data(), name.size())) {
                    closed = true;
                    continue;
                }
                if (top - base + 2 > kXMLMaxDepth) {
                    Reason = TXMLReadError::TooDeep;
                    return false;
                }
                TXMLElement* child;
                if (Tag.Kind == tkInstruction) {
                    TOwnedString encoding;
                    if (!SkipInstructions(encoding)) return false;
                    child = Document->NewElement(TXMLElement::kRead, encoding);
                    TXMLDocument::Link(top->Element, top->Last, child);
                } else {
                    child = Document->NewChild(top->Element, top->Last);
                }
                top->Last = child;
                ++top;
                element = child;
                break;
            }
        }
    }

    // The run of the document that lies whole in the buffer and holds only
    // plain start tags, their texts and end tags, which is nearly all the
    // system writes: read with the cursor and the mark in registers, one
    // look at each tag. Stops, with the reader as the general path would
    // have left it, before anything else; true when that was the root's
    // end tag.
    [[gnu::always_inline]] bool ReadPlainRun(TOpenElement*& top) {
#if defined(__SSE2__)
        const char* p = At;
        const char* const end = End;
        bool opener = OpenerRead;
        const char* mark = nullptr;  // the last "<" consumed
        bool rootClosed = false;
        // Offsets of the bytes of the buffer, which stays as it is here.
        const uint64_t offsetBias = ChunkOffset - reinterpret_cast<uintptr_t>(ChunkStart);
        for (;;) {
            if (!opener) {
                const char* lt = Find(p, Room(p, end, kXMLTagLimit), '<');
                if (!lt) break;
                mark = lt;
                p = lt + 1;
                opener = true;
            }
            // Sixteen bytes from the tag's start mostly hold the tag, and
            // the text behind a start tag or the run behind an end tag up to
            // the next "<" too: one look gives where each ends.
            if (end - p < 16) break;
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const unsigned ends = Hits(bytes, '>');
            if (!ends) break;
            const unsigned length = static_cast<unsigned>(__builtin_ctz(ends));
            // The "<"s behind the tag, from the byte behind its ">".
            const unsigned lessThans = Hits(bytes, '<');
            const unsigned opens = lessThans >> length >> 1;
            if (p[0] == '/') {
                if (length - 1 != top->NameLength || !SameBytes(p + 1, top->Name, top->NameLength))
                    break;
                p += length + 1;
                opener = false;
                if (top == B.Open) {
                    rootClosed = true;
                    break;
                }
                --top;
                if (opens) {
                    mark = p + __builtin_ctz(opens);
                    p = mark + 1;
                    opener = true;
                }
                continue;
            }
            const unsigned blanks = Blanks(bytes);
            if (length == 0 || !IsNameStart(p[0]) || p[length - 1] == '/' ||
                ((blanks | lessThans) & ((1u << length) - 1)) != 0 ||
                top - B.Open + 2 > kXMLMaxDepth)
                break;
            const char* text = p + length + 1;
            const char* lt;
            std::string_view trimmed;
            bool decode;
            if (opens) {
                // The text lies in the sixteen bytes: trimmed and looked at
                // for entities without a walk.
                const unsigned size = static_cast<unsigned>(__builtin_ctz(opens));
                lt = text + size;
                const unsigned inText = (1u << size) - 1;
                const unsigned solid = ~(blanks >> length >> 1) & inText;
                if (solid) {
                    const unsigned first = static_cast<unsigned>(__builtin_ctz(solid));
                    const unsigned last = 31 - static_cast<unsigned>(__builtin_clz(solid));
                    trimmed = std::string_view(text + first, last + 1 - first);
                }
                decode = ((Hits(bytes, '&') >> length >> 1) & inText) != 0;
            } else {
                lt = Find(text, Room(text, end, kXMLTextLimit), '<');
                if (!lt) break;
                trimmed = Trimmed(text, lt);
                decode = Find(trimmed.data(), trimmed.size(), '&') != nullptr;
            }
            TXMLElement* child = Document->NewChild(top->Element, top->Last);
            top->Last = child;
            ++top;
            top->Element = child;
            top->Last = nullptr;
            Document->SetName(child, std::string_view(p, length));
            top->Name = child->FName.Get();
            top->NameLength = length;
            top->Where = offsetBias + reinterpret_cast<uintptr_t>(p - 1);
            if (!trimmed.empty()) Document->SetText(child, trimmed, decode);
            mark = lt;
            p = lt + 1;
        }
        At = p;
        OpenerRead = opener;
        if (mark) {
            MarkAt = mark;
            MarkPending = true;
        }
        return rootClosed;
#else
        (void)top;
        return false;
#endif
    }

    // How far from p a run of at most max characters and its delimiter may
    // reach within the buffer.
    static size_t Room(const char* p, const char* end, size_t max) {
        size_t available = static_cast<size_t>(end - p);
        return available < max + 1 ? available : max + 1;
    }
};

void* TXMLElement::operator new(size_t size) {
    return TakePoolBlock(size);
}

void TXMLElement::operator delete(void* element, size_t size) {
    GivePoolBlock(element, size);
}

TXMLElement* TXMLElement::Read(std::istream& in, TXMLTag* tag, TXMLReadError* error) {
    TQuietStream quiet(in);
    TXMLElementReader reader(in);
    if (tag) TXMLTagParser::FromTag(*tag, reader.Tag);
    TXMLElement* root = reader.ReadRoot(tag != nullptr);
    if (error) *error = root ? TXMLReadError() : reader.Failure;
    return root;
}

std::string TXMLReadError::Message(const std::string& source) const {
    const std::string document = "not a complete XML document";
    switch (Kind) {
        case None:
            return {};
        case Broken: {
            std::string message = source + ":" + std::to_string(Line) + ":" +
                                  std::to_string(Column) + ": " + document;
            switch (Reason) {
                case Unsaid:
                    break;
                case LessThanInTag:
                    message += ": \"<\" inside a tag";
                    break;
                case EndTagClosesNothing:
                    message += ": the end tag </" + Element + "> closes no open element";
                    break;
                case TooDeep:
                    message += ": elements nested deeper than " + std::to_string(kXMLMaxDepth);
                    break;
            }
            return message;
        }
        case EndsEarly: {
            std::string message = source + ": " + document + ": it ends early";
            if (!Element.empty()) {
                message += ": <" + Element + ">";
                if (Line > 0) message += " of line " + std::to_string(Line);
                message += " is not closed";
            }
            return message;
        }
        case Unreadable:
            return source + ": cannot read" +
                   (Errno != 0 ? std::string(": ") + std::strerror(Errno) : std::string());
    }
    return {};
}

TXMLElement* TXMLElement::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    return Read(in);
}

TXMLTag* TXMLTag::Read(std::istream& in) {
    TQuietStream quiet(in);
    TXMLElementReader reader(in);
    if (!reader.ReadTag()) return nullptr;
    return TXMLTagParser::ToTag(reader.Tag);
}

TXMLTag* TXMLTag::ReadSkippingComments(std::istream& in) {
    TQuietStream quiet(in);
    TXMLElementReader reader(in);
    if (!reader.ReadTagSkippingComments()) return nullptr;
    return TXMLTagParser::ToTag(reader.Tag);
}

TXMLTagKind TXMLTag::GetKindAndName(TOwnedString* holder) const {
    AssignString(FName.Get(), holder);
    return FKind;
}

TXMLAttribute* TXMLAttribute::Read(TXMLMembuf& buf, bool* failed) {
    if (failed) *failed = false;
    const char* p = buf.Cursor();
    if (!p) return nullptr;
    std::string_view name, value;
    TPairResult result = ParsePair(p, p + std::strlen(p), &name, &value);
    buf.Skip(static_cast<int32_t>(p - buf.Cursor()));
    if (result == TPairResult::Broken && failed) *failed = true;
    if (result != TPairResult::Pair) return nullptr;
    auto* attribute = new TXMLAttribute;
    attribute->FName.Assign(name);
    if (!value.empty()) attribute->FValue.Assign(value);
    return attribute;
}

int32_t TXMLMembuf::ReadUntil(TOwnedString* holder, const char* delimiters, bool skipAndTrim) {
    if (skipAndTrim) SkipBlanks();
    const char* p = *FCursor;
    if (!p || !*p) {
        *FCursor = nullptr;
        return -1;
    }
    size_t length = delimiters && *delimiters ? std::strcspn(p, delimiters) : std::strlen(p);
    if (length > 0 && holder) {
        const char* end = p + length;
        if (skipAndTrim)
            while (end > p && IsBlank(end[-1])) --end;
        holder->Assign(std::string_view(p, static_cast<size_t>(end - p)));
    }
    *FCursor = p[length] ? p + length : nullptr;
    return static_cast<int32_t>(length);
}

void TXMLMembuf::SkipBlanks() {
    const char* p = *FCursor;
    if (!p) return;
    while (IsBlank(*p)) ++p;
    *FCursor = *p ? p : nullptr;
}

void TXMLMembuf::Skip(int32_t n) {
    const char* p = *FCursor;
    if (!p) return;
    // Never past the terminating zero.
    while (n-- > 0 && *p) ++p;
    *FCursor = *p ? p : nullptr;
}

const char* GetBlankChars() {
    return kBlanks;
}

const char* GetNameStartChars() {
    return kNameStart;
}

bool IsCharInSet(char c, const char* set) {
    return c != '\0' && set && std::strchr(set, c);
}

void TrimRight(char* text) {
    if (!text) return;
    size_t length = std::strlen(text);
    while (length > 0 && IsBlank(text[length - 1])) --length;
    text[length] = '\0';
}

void AssignTrimmed(const char* text, TOwnedString* holder) {
    if (!text || !holder) return;
    std::string_view trimmed = Trimmed(text, text + std::strlen(text));
    if (trimmed.empty())
        holder->Reset();
    else
        holder->Assign(trimmed);
}

void DecodeEntities(char* text) {
    if (!text) return;
    const char* r = std::strchr(text, '&');
    if (!r) return;
    char* w = text + (r - text);
    while (*r) {
        if (*r != '&') {
            *w++ = *r++;
            continue;
        }
        const char* semicolon = std::strchr(r + 1, ';');
        if (!semicolon) break;
        std::string_view name(r + 1, static_cast<size_t>(semicolon - r - 1));
        char c = ' ';
        if (name == "lt")
            c = '<';
        else if (name == "gt")
            c = '>';
        else if (name == "amp")
            c = '&';
        else if (name == "quot")
            c = '"';
        else if (name == "apos")
            c = '\'';
        *w++ = c;
        r = semicolon + 1;
    }
    *w = '\0';
}

void DecodeEntities(TOwnedString* holder) {
    if (holder) DecodeEntities(holder->Data());
}
