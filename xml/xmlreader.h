// Reader of the system's compact XML: one document from a byte stream into a
// tree of elements. Attributes become leading child elements. The reader
// stops right behind the root's end tag, so one stream can carry several
// documents in a row. Bytes are taken as they stand.
#pragma once

#include <cstdint>
#include <istream>
#include <new>
#include <string>
#include <string_view>

#include "xml/ptrlist.h"
#include "xml/textutils.h"

// A tag, and a run of text skipped before a tag, hold at most this many
// characters; longer ones fail the read.
constexpr int32_t kXMLTagLimit = 9999;
// Characters kept of an element's leading text; the rest is skipped with the
// text before the next tag.
constexpr int32_t kXMLTextLimit = 10000;
// Elements nested deeper than this fail the read.
constexpr int32_t kXMLMaxDepth = 1000;

enum TXMLTagKind : int32_t {
    tkOpen = 0,
    tkClose = 1,
    tkEmpty = 2,
    tkComment = 3,
    tkInstruction = 4,
};

// A reader over a zero-terminated text held by the caller; it advances the
// caller's cursor, which becomes nullptr once the text is used up.
class TXMLMembuf {
  public:
    explicit TXMLMembuf(const char** cursor) : FCursor(cursor) {}

    // Reads up to the first character of delimiters (up to the end when
    // delimiters is empty or nullptr) into holder; with skipAndTrim, blanks
    // are skipped first and trailing blanks cut. Returns the length of the
    // part, -1 (holder untouched) when the text was already used up; a part
    // of length 0 leaves the holder as it is.
    int32_t ReadUntil(TOwnedString* holder, const char* delimiters, bool skipAndTrim);
    void SkipBlanks();
    void Skip(int32_t n);
    // nullptr when used up.
    const char* Cursor() const { return *FCursor; }

  private:
    const char** FCursor;
};

class TXMLAttribute {
  public:
    // The next name="value" pair, or nullptr when the list ends; *failed is
    // set when the pair is broken so that the whole tag fails.
    static TXMLAttribute* Read(TXMLMembuf& buf, bool* failed);
    static void Free(TXMLAttribute* attribute) { delete attribute; }

    const char* GetName() const { return FName.Get(); }
    // nullptr for an empty value.
    const char* GetValue() const { return FValue.Get(); }

    TOwnedString FName;
    TOwnedString FValue;
};

class TXMLTag {
  public:
    TXMLTag() = default;
    TXMLTag(const TXMLTag&) = delete;
    TXMLTag& operator=(const TXMLTag&) = delete;

    // nullptr at the end of the stream or for a tag that cannot be read.
    static TXMLTag* Read(std::istream& in);
    // Read, passing over comments.
    static TXMLTag* ReadSkippingComments(std::istream& in);
    static void Free(TXMLTag* tag) { delete tag; }

    TXMLTagKind GetKindAndName(TOwnedString* holder) const;
    TXMLTagKind GetKind() const { return FKind; }
    const char* GetName() const { return FName.Get(); }
    // TXMLAttribute items, in tag order.
    const TPtrList& GetAttributes() const { return FAttributes; }
    int32_t GetAttributeCount() const { return FAttributes.GetCount(); }
    // The encoding named by an instruction; nullptr when none.
    const char* GetEncoding() const { return FEncoding.Get(); }

  private:
    friend class TXMLElement;
    friend struct TXMLTagParser;
    TXMLTagKind FKind = tkOpen;
    TOwnedString FName;
    TPtrList FAttributes;
    TOwnedString FEncoding;
};

struct TXMLDocument;

// Why a read failed and where: the line and column (both from 1) of the
// first byte the reader could not take, an input that ends inside the
// document, or a source that could not be read at all (with its errno).
struct TXMLReadError {
    enum TKind { None, Broken, EndsEarly, Unreadable };
    // What is known of a broken document beyond its place.
    enum TReason {
        Unsaid,
        LessThanInTag,        // a "<" inside a tag: a tag cut short
        EndTagClosesNothing,  // an end tag of no open element
        TooDeep,              // more than kXMLMaxDepth elements nested
    };
    TKind Kind = None;
    TReason Reason = Unsaid;
    // Broken: the place. EndsEarly: Line is where Element, the innermost
    // element left open, began (0 when not known); no Element when the input
    // ends before the root's start tag is whole.
    int64_t Line = 0;
    int64_t Column = 0;
    // EndsEarly: the element left open; EndTagClosesNothing: the end tag's
    // name.
    std::string Element;
    int Errno = 0;

    // One message about source: "x.xml:12:7: not a complete XML document",
    // "x.xml:12:7: not a complete XML document: \"<\" inside a tag", "x.xml:
    // not a complete XML document: it ends early: <P> of line 3 is not
    // closed", "x.xml: cannot read: Is a directory".
    std::string Message(const std::string& source) const;
};

// A text of an element: no value, a copy owned by the holder, or a copy that
// lives in the arena of the element's document (the reader's texts, which go
// with the document in one step).
class TXMLText {
  public:
    TXMLText() = default;
    ~TXMLText() { FreeOwned(); }
    TXMLText(const TXMLText&) = delete;
    TXMLText& operator=(const TXMLText&) = delete;

    // nullptr when there is no value.
    const char* Get() const { return reinterpret_cast<const char*>(FValue & ~kOwned); }
    bool HasValue() const { return FValue != 0; }
    // Empty when there is no value.
    std::string_view View() const {
        const char* text = Get();
        return text ? std::string_view(text) : std::string_view();
    }
    // Copies text; nullptr leaves the value as it is.
    void Assign(const char* text) {
        if (text) Assign(std::string_view(text));
    }
    void Assign(std::string_view text);
    // Drops the value.
    void Reset() {
        FreeOwned();
        FValue = 0;
    }

  private:
    friend struct TXMLDocument;
    // Buffers from new[] are aligned, so their lowest address bit is free to
    // mark them as owned; borrowed texts are placed at even addresses.
    static constexpr uintptr_t kOwned = 1;
    void FreeOwned() {
        if (FValue & kOwned) delete[] reinterpret_cast<char*>(FValue & ~kOwned);
    }
    // Takes a text that outlives the holder, at an even address.
    void Borrow(const char* text) {
        FreeOwned();
        FValue = reinterpret_cast<uintptr_t>(text);
    }

    uintptr_t FValue = 0;
};

class TXMLElement;

// The children of an element, linked through the elements themselves: a
// read tree costs no node per element. Adding takes the element over;
// deleting frees it with its subtree.
class TXMLChildren {
  public:
    TXMLChildren() = default;
    TXMLChildren(const TXMLChildren&) = delete;
    TXMLChildren& operator=(const TXMLChildren&) = delete;

    int32_t GetCount() const { return FCount; }
    // nullptr when there are no children.
    TXMLElement* GetFirst() const { return FFirst; }
    // Appends an element that is in no list yet, walking to the current last
    // one; nothing for nullptr.
    void Add(TXMLElement* element);
    // Nothing for an index outside the list.
    void Delete(int32_t index);

  private:
    friend class TXMLElement;
    friend struct TXMLDocument;
    friend struct TXMLElementReader;
    TXMLElement* FFirst = nullptr;
    int32_t FCount = 0;
    // Of the owning element, kept here in room the count leaves: how it was
    // made (TXMLElement::TKind) and whether an encoding follows it.
    uint8_t FOwnerKind = 0;
    bool FOwnerHasEncoding = false;
};

// A read document lives in one arena owned by its root: freeing the root gives
// the whole tree back at once, so no element of it may outlive its root.
// Elements made with new are freed one by one; either kind may be added to
// the other's children.
class TXMLElement final {
  public:
    TXMLElement() = default;
    ~TXMLElement();
    TXMLElement(const TXMLElement&) = delete;
    TXMLElement& operator=(const TXMLElement&) = delete;
    static void* operator new(size_t size);
    static void operator delete(void* element, size_t size);
    // delete of an element: by hand, of a read root, or of a read element
    // deleted from its tree before the root goes.
    static void operator delete(TXMLElement* element, std::destroying_delete_t);

    // The next element of the stream with its whole subtree, or nullptr when
    // the input is not a complete element of this dialect. tag is a start tag
    // already read (the caller keeps and frees it); nullptr reads a document's
    // root. Never throws, also when the source's buffer does; what was
    // consumed before a failure stays consumed. error, when given, tells why
    // a read gave nullptr.
    static TXMLElement* Read(std::istream& in, TXMLTag* tag = nullptr,
                             TXMLReadError* error = nullptr);
    // Reads the root element of a file opened in binary mode; nullptr when the
    // file does not open or does not read.
    static TXMLElement* ReadFile(const std::string& path);
    static void Free(TXMLElement* element) { delete element; }

    // Attributes first, then content elements.
    TXMLChildren& GetChildren() { return FChildren; }
    const TXMLChildren& GetChildren() const { return FChildren; }
    TXMLElement* GetFirstChild() const { return FChildren.FFirst; }
    // The next of the parent's children; nullptr for the last.
    TXMLElement* GetNext() const { return FNext; }
    // Walks from the first child: loops over all children go by GetNext.
    // nullptr outside the list.
    TXMLElement* GetChild(int32_t index) const;
    const char* GetName() const { return FName.Get(); }
    // nullptr when the element has no text (or blanks only).
    const char* GetText() const { return FText.Get(); }
    // Copy into holder with AssignString (no text leaves it as it is).
    void GetName(TOwnedString* holder) const { AssignString(FName.Get(), holder); }
    void GetText(TOwnedString* holder) const { AssignString(FText.Get(), holder); }
    // Encoding of an instruction that stood before the start tag of a read
    // element; nullptr when none.
    const char* GetEncoding() const;

    TXMLText FName;
    TXMLText FText;

  private:
    friend class TXMLChildren;
    friend struct TXMLElementReader;
    friend struct TXMLDocument;
    enum TKind : uint8_t { kMade, kRead, kReadRoot };
    TXMLElement* FNext = nullptr;
    TXMLChildren FChildren;
};

// Space, tab, LF, CR, 0x04 and 0x1A.
const char* GetBlankChars();
// "_", "a" to "z", "A" to "Z".
const char* GetNameStartChars();
// false for the terminating zero.
bool IsCharInSet(char c, const char* set);
// Cuts trailing blanks in place.
void TrimRight(char* text);
// A copy of text without leading and trailing blanks; a text of blanks only
// leaves holder without value.
void AssignTrimmed(const char* text, TOwnedString* holder);
// Replaces &lt; &gt; &amp; &quot; &apos; by their characters and any other
// entity by one space; an "&" without ";" drops the rest. In place.
void DecodeEntities(char* text);
void DecodeEntities(TOwnedString* holder);
