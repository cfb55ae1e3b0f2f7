#include "xml/xmlreader.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr char kBlanks[] = " \t\n\r\x04\x1a";
constexpr char kNameStart[] = "_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\x04' || c == '\x1a';
}

inline bool IsNameStart(char c) {
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string_view Trimmed(const char* begin, const char* end) {
    while (begin < end && IsBlank(*begin)) ++begin;
    while (end > begin && IsBlank(end[-1])) --end;
    return std::string_view(begin, static_cast<size_t>(end - begin));
}

enum class TPairResult { Pair, End, Broken };

// One name="value" pair from a zero-terminated tag text.
TPairResult ParsePair(const char*& p, std::string_view* name, std::string_view* value) {
    while (IsBlank(*p)) ++p;
    if (!*p || !IsNameStart(*p)) return TPairResult::End;
    const char* equals = std::strchr(p, '=');
    if (!equals) return TPairResult::Broken;
    const char* nameEnd = equals;
    while (nameEnd > p && IsBlank(nameEnd[-1])) --nameEnd;
    *name = std::string_view(p, static_cast<size_t>(nameEnd - p));
    const char* q = equals + 1;
    while (IsBlank(*q)) ++q;
    if (*q != '"') {
        p = q;
        return TPairResult::End;
    }
    ++q;
    if (!*q) {
        p = q;
        return TPairResult::End;
    }
    const char* close = std::strchr(q, '"');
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
};

struct TXMLTagParser {
    // text holds len characters and a terminating zero; it is changed in place.
    static bool Parse(char* text, size_t len, TTagView& tag) {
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
            TakeEncoding(text, tag);
            start = len < 3 ? len : 3;
            end = len >= 2 ? len - 2 : 0;
            if (end < start) end = start;
        } else {
            tag.Kind = tkOpen;
        }
        text[end] = '\0';
        char* p = text + start;
        while (IsBlank(*p)) ++p;
        char* nameEnd = p;
        while (*nameEnd && !IsBlank(*nameEnd)) ++nameEnd;
        if (nameEnd == p) return false;
        tag.Name = std::string_view(p, static_cast<size_t>(nameEnd - p));
        const char* rest = nameEnd;
        for (;;) {
            std::string_view name, value;
            switch (ParsePair(rest, &name, &value)) {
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

    static void TakeEncoding(char* text, TTagView& tag) {
        for (char* c = text; *c; ++c)
            if (*c == '"') *c = '\'';
        const char* word = std::strstr(text, "encoding");
        if (!word) return;
        const char* open = std::strchr(word + 8, '\'');
        if (!open) return;
        const char* close = std::strchr(open + 1, '\'');
        if (!close) return;
        std::string_view name = Trimmed(open + 1, close);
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

// The buffers of one thread's reads; tags and texts are read into them, so a
// document costs no allocation beyond its nodes and strings.
struct TReadBuffers {
    char Skip[kXMLTagLimit + 1];
    char Tag[kXMLTagLimit + 1];
    char Text[kXMLTextLimit + 1];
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

void FreeElementItem(void* item) {
    TXMLElement::Free(static_cast<TXMLElement*>(item));
}

}  // namespace

struct TXMLElementReader {
    std::istream& In;
    TReadBuffers& B;
    TTagView Tag;
    bool OpenerRead = false;  // the "<" of the next tag is already consumed

    explicit TXMLElementReader(std::istream& in) : In(in), B(Buffers()) {}

    bool ReadTag() {
        if (!OpenerRead) {
            In.getline(B.Skip, kXMLTagLimit + 1, '<');
            if (In.fail() || In.eof()) return false;
        }
        OpenerRead = false;
        In.getline(B.Tag, kXMLTagLimit + 1, '>');
        if (In.fail() || In.eof()) return false;
        return TXMLTagParser::Parse(B.Tag, static_cast<size_t>(In.gcount() - 1), Tag);
    }

    bool ReadTagSkippingComments() {
        do {
            if (!ReadTag()) return false;
        } while (Tag.Kind == tkComment);
        return true;
    }

    // Reads the element whose start tag is in Tag (haveTag) or comes next.
    TXMLElement* ReadElement(bool haveTag, int32_t depth) {
        if (depth > kXMLMaxDepth) return nullptr;
        if (!haveTag && !ReadTagSkippingComments()) return nullptr;
        TOwnedString encoding;
        while (Tag.Kind == tkInstruction) {
            if (Tag.HasEncoding) encoding.Assign(std::string_view(Tag.Encoding));
            if (!ReadTagSkippingComments()) return nullptr;
        }
        std::unique_ptr<TXMLElement> element(new TXMLElement);
        element->FName.Assign(Tag.Name);
        element->FEncoding = std::move(encoding);
        for (const auto& [name, value] : Tag.Attributes) {
            auto* child = new TXMLElement;
            child->FName.Assign(name);
            if (!value.empty()) {
                child->FText.Assign(value);
                DecodeEntities(child->FText.Data());
            }
            element->FChildren.Add(child, FreeElementItem);
        }
        if (Tag.Kind == tkEmpty) return element.release();

        In.getline(B.Text, kXMLTextLimit + 1, '<');
        if (In.eof()) return nullptr;
        size_t kept = static_cast<size_t>(In.gcount());
        if (In.fail()) {
            // Longer than the text limit: the rest goes with the skip before
            // the next tag.
            In.clear(In.rdstate() & ~std::ios::failbit);
            kept = kXMLTextLimit;
        } else {
            --kept;
            OpenerRead = true;
        }
        std::string_view text = Trimmed(B.Text, B.Text + kept);
        if (!text.empty()) {
            element->FText.Assign(text);
            DecodeEntities(element->FText.Data());
        }

        for (;;) {
            if (!ReadTagSkippingComments()) return nullptr;
            if (Tag.Kind == tkClose && Tag.Name == element->FName.View()) return element.release();
            TXMLElement* child = ReadElement(true, depth + 1);
            if (!child) return nullptr;
            element->FChildren.Add(child, FreeElementItem);
        }
    }
};

TXMLElement* TXMLElement::Read(std::istream& in, TXMLTag* tag) {
    TQuietStream quiet(in);
    TXMLElementReader reader(in);
    if (tag) TXMLTagParser::FromTag(*tag, reader.Tag);
    return reader.ReadElement(tag != nullptr, 1);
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
    TPairResult result = ParsePair(p, &name, &value);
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
