/*
 * Maps objects to XML through tables of rows, each naming a member by tag and kind. RegisterFields
 * turns the rows an object hands over into a TXMLFieldTable that stores members as offsets, so one
 * table can serve many objects of a class. Reading goes through ReadElementAt, which looks up each
 * child's name, converts its text into the member and recurses for list items. Writing goes
 * through AppendFields and AppendRow, which build the text in a string before it reaches the
 * stream. Shared tables sit in a locked registry with a small per-thread cache in front; the
 * thread's extent record, set during Make, decides whether sharing is allowed.
 */
#include "xml/xmlparent.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include <locale.h>

#include "xml/atomicfile.h"
#include "xml/blockpool.h"
#include "xml/codepage.h"
#include "xml/xmlreader.h"

namespace {

// The row starts zeroed and at most 19 characters are copied, so Name is always terminated and
// padded with zeros; a null name leaves it empty.
TXMLFieldDesc Row(const char* name, char shortName, TXMLFieldKind kind, void* target,
                  TCreateProc createItem = nullptr, TFreeProc freeItem = nullptr) {
    TXMLFieldDesc row{};
    if (name) std::strncpy(row.Name, name, sizeof row.Name - 1);
    row.ShortName = shortName;
    row.Kind = kind;
    row.Target = target;
    row.CreateItem = createItem;
    row.FreeItem = freeItem;
    row.Stored = true;
    return row;
}

inline bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Gives -1 for the terminating zero too, which is what ends the digit loop in XMLTextToHex.
inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Copies unescaped stretches in one append each: for "a<b" it appends "a", then the entity, then
// "b". Quotes pass through unchanged, so the result suits element text but not attribute values.
void AppendEscaped(std::string& out, std::string_view text) {
    const char* run = text.data();
    const char* end = run + text.size();
    for (const char* p = run; p < end; ++p) {
        const char* entity;
        switch (*p) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            default:
                continue;
        }
        out.append(run, static_cast<size_t>(p - run));
        out += entity;
        run = p + 1;
    }
    out.append(run, static_cast<size_t>(end - run));
}

// An element starts on a line of its own; its end tag follows its value
// directly.
void AppendOpenTag(std::string& out, std::string_view tag) {
    out += "\n<";
    out += tag;
    out += '>';
}

void AppendCloseTag(std::string& out, std::string_view tag) {
    out += "</";
    out += tag;
    out += '>';
}

void AppendElement(std::string& out, std::string_view tag, std::string_view value,
                   bool escaped = false) {
    AppendOpenTag(out, tag);
    if (escaped)
        AppendEscaped(out, value);
    else
        out += value;
    AppendCloseTag(out, tag);
}

// The view points into row, even for the one-character name, so row must outlive it. The strnlen
// bound covers a Name that fills its array without a terminator.
std::string_view TagOf(const TXMLFieldDesc& row) {
    if (row.ShortName != '?') return std::string_view(&row.ShortName, 1);
    return std::string_view(row.Name, strnlen(row.Name, sizeof row.Name));
}

}  // namespace

TXMLFieldDesc FieldBool(const char* name, char shortName, bool* member) {
    return Row(name, shortName, fkBool, member);
}
TXMLFieldDesc FieldFloat(const char* name, char shortName, float* member) {
    return Row(name, shortName, fkFloat, member);
}
TXMLFieldDesc FieldInt(const char* name, char shortName, int32_t* member) {
    return Row(name, shortName, fkInt, member);
}
TXMLFieldDesc FieldString(const char* name, char shortName, TOwnedString* member) {
    return Row(name, shortName, fkString, member);
}
TXMLFieldDesc FieldHex(const char* name, char shortName, int32_t* member) {
    return Row(name, shortName, fkHex, member);
}
TXMLFieldDesc FieldHex(const char* name, char shortName, uint32_t* member) {
    return Row(name, shortName, fkHex, member);
}
TXMLFieldDesc FieldStringList(const char* name, char shortName, TPtrList* member) {
    return Row(name, shortName, fkStringList, member, nullptr, FreeBuffer);
}
TXMLFieldDesc FieldObjectList(const char* name, char shortName, TPtrList* member,
                              TCreateProc createItem, TFreeProc freeItem) {
    return Row(name, shortName, fkObjectList, member, createItem, freeItem);
}

// One row of a class's table: the row as registered, with its target kept
// as a distance from the object that registered it.
struct TXMLClassRow {
    TXMLFieldDesc Desc;  // Target unused
    // Signed, because a target may lie before the registering object, for instance when it belongs
    // to something else.
    intptr_t Offset;
    // Kept apart from Offset because no offset value can stand for a null target.
    bool HasTarget;
};

// Rows and index are built once and not changed afterwards, which lets several threads use a
// shared table without a lock.
struct TXMLFieldTable {
    // Row indexes are stored in one byte and this value is taken, so the index covers at most 254
    // rows; larger tables are searched row by row.
    static constexpr uint8_t kNoRow = 0xff;

    explicit TXMLFieldTable(const std::vector<TXMLClassRow>& rows, bool shared)
        : Rows(rows), Shared(shared) {
        std::memset(ByShort, kNoRow, sizeof ByShort);
        // The index stays empty here, and Find tests the same limit before trusting it.
        if (Rows.size() >= kNoRow) return;
        for (size_t i = 0; i < Rows.size(); ++i) {
            const TXMLFieldDesc& row = Rows[i].Desc;
            // The byte a one-character element name must be to match the
            // row: its short name, or for a '?' row a full name of one
            // character.
            char c = row.ShortName != '?' ? row.ShortName
                                          : (row.Name[0] != '\0' && row.Name[1] == '\0' ? row.Name[0]
                                                                                      : '\0');
            uint8_t& slot = ByShort[static_cast<unsigned char>(c)];
            // An occupied slot is left alone, so of two rows with the same character the first
            // registered wins, just as in the linear search.
            if (c != '\0' && slot == kNoRow) slot = static_cast<uint8_t>(i);
        }
    }

    // The first row matching an element name; nullptr when none.
    const TXMLClassRow* Find(const char* name) const {
        if (!name) return nullptr;
        bool single = name[0] != '\0' && name[1] == '\0';
        if (single && Rows.size() < kNoRow) {
            uint8_t index = ByShort[static_cast<unsigned char>(name[0])];
            return index == kNoRow ? nullptr : &Rows[index];
        }
        // Longer names are compared with the full name of every row, also of rows that have a
        // short name. A one-character name meets a row's full name only when its short name is
        // '?'; both search paths keep to this.
        for (const TXMLClassRow& row : Rows) {
            if (single && row.Desc.ShortName != '?') {
                if (row.Desc.ShortName == name[0]) return &row;
            } else if (std::strcmp(row.Desc.Name, name) == 0) {
                return &row;
            }
        }
        return nullptr;
    }

    // Comparing the whole Name array works because RegisterFields pads names with zeros; stray
    // bytes behind the terminator would make equal rows look different. Target and Stored are left
    // out, as the first is unused and the second is true in every registered row.
    bool SameRows(const std::vector<TXMLClassRow>& rows) const {
        if (rows.size() != Rows.size()) return false;
        for (size_t i = 0; i < rows.size(); ++i) {
            const TXMLClassRow& a = rows[i];
            const TXMLClassRow& b = Rows[i];
            if (std::memcmp(a.Desc.Name, b.Desc.Name, sizeof a.Desc.Name) != 0 ||
                a.Desc.ShortName != b.Desc.ShortName || a.Desc.Kind != b.Desc.Kind ||
                a.Desc.CreateItem != b.Desc.CreateItem || a.Desc.FreeItem != b.Desc.FreeItem ||
                a.HasTarget != b.HasTarget || a.Offset != b.Offset)
                return false;
        }
        return true;
    }

    std::vector<TXMLClassRow> Rows;
    // The first row for each byte of a one-character name (kNoRow: none);
    // used while there are fewer than kNoRow rows.
    uint8_t ByShort[256];
    // Tells DropTable whether the object owns the table: a shared one must outlive the object.
    bool Shared;
};

namespace {

// The object whose DefineFields runs under Make on this thread, and where
// the whole of it lies.
struct TDefineExtent {
    const TXMLParent* Object = nullptr;
    uintptr_t Begin = 0;
    size_t Size = 0;
};
thread_local TDefineExtent tExtent;

// Shared tables live as long as the process: objects anywhere, also static
// ones destroyed at exit, may point at them. A class whose rows change with
// its data would make a table per variant; past this many the rows are no
// longer shared but kept by each object.
constexpr size_t kMaxSharedTables = 4096;

struct TTableRegistry {
    std::mutex Lock;
    // A class has one table per distinct set of rows, so a class that registers different rows for
    // different objects has several entries.
    std::unordered_map<std::type_index, std::vector<const TXMLFieldTable*>> ByClass;
    size_t Count = 0;
};

TTableRegistry& Registry() {
    static auto* registry = new TTableRegistry;
    return *registry;
}

// The last table each class used on this thread, so that making an object
// takes no lock.
struct TTableCacheSlot {
    // The address can be kept because type_info objects live until the program ends.
    const std::type_info* Type = nullptr;
    const TXMLFieldTable* Table = nullptr;
};
constexpr size_t kTableCacheSlots = 64;
thread_local TTableCacheSlot tTableCache[kTableCacheSlots];

// The shared table with these rows; nullptr when no more may be made.
const TXMLFieldTable* SharedTable(const std::type_info& type,
                                  const std::vector<TXMLClassRow>& rows) {
    // Classes whose hashes fall on the same slot push each other out; the loser just takes the
    // locked path again.
    TTableCacheSlot& slot = tTableCache[type.hash_code() % kTableCacheSlots];
    // The type alone is not enough, since the class may have several tables. Using the cached
    // table without the lock is sound because shared tables are neither changed nor freed.
    if (slot.Type && *slot.Type == type && slot.Table->SameRows(rows)) return slot.Table;
    TTableRegistry& registry = Registry();
    std::lock_guard<std::mutex> hold(registry.Lock);
    std::vector<const TXMLFieldTable*>& tables = registry.ByClass[std::type_index(type)];
    const TXMLFieldTable* found = nullptr;
    // At most one table can match, as a new one is added only after this search found none under
    // the same lock.
    for (const TXMLFieldTable* table : tables)
        if (table->SameRows(rows)) found = table;
    if (!found) {
        // The caller answers nullptr by giving the object a table of its own, so reaching the
        // limit costs memory per object but no function.
        if (registry.Count >= kMaxSharedTables) return nullptr;
        found = new TXMLFieldTable(rows, true);
        tables.push_back(found);
        ++registry.Count;
    }
    slot = {&type, found};
    return found;
}

}  // namespace

// The writer's way to an object's rows.
struct TXMLTableAccess {
    // An object that has not registered rows yields an empty list, so callers can loop without
    // testing for a table.
    static const std::vector<TXMLClassRow>& Rows(const TXMLParent& object) {
        static const std::vector<TXMLClassRow> kNone;
        return object.FTable ? object.FTable->Rows : kNone;
    }
};

namespace {

inline void* TargetOf(const TXMLParent* object, const TXMLClassRow& row) {
    if (!row.HasTarget) return nullptr;
    // Unsigned arithmetic wraps, so a negative offset also leads back to the right address. With
    // the object at 0x1000 and an offset of 0x10 the member is at 0x1010.
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(object) +
                                   static_cast<uintptr_t>(row.Offset));
}

TXMLFieldDesc WithTarget(const TXMLParent* object, const TXMLClassRow& row) {
    TXMLFieldDesc desc = row.Desc;
    desc.Target = TargetOf(object, row);
    return desc;
}

}  // namespace

TXMLParent::~TXMLParent() {
    DropTable();
}

void TXMLParent::DropTable() {
    // Clearing the pointer afterwards lets RegisterFields and the destructor both call this
    // without freeing a table twice.
    if (FTable && !FTable->Shared) delete FTable;
    FTable = nullptr;
}

// The start is passed separately because the TXMLParent part of an object need not lie at the
// address of the whole object.
void TXMLParent::DefineFieldsWithin(const void* object, size_t size) {
    // Puts the outer extent back on every way out, also when DefineFields throws. This matters
    // when DefineFields makes another object through Make: the outer object must find its own
    // extent again.
    struct TRestore {
        TDefineExtent Outer;
        ~TRestore() { tExtent = Outer; }
    } restore{tExtent};
    tExtent = {this, reinterpret_cast<uintptr_t>(object), size};
    DefineFields();
}

int32_t TXMLParent::RegisterFields(const TXMLFieldDesc* rows, int32_t n) {
    // The old table goes first, so a call with null or no rows leaves the object without a table.
    DropTable();
    if (!rows || n <= 0) return 0;
    // Reused between calls to keep its capacity; the tables copy the rows, so nothing may hold on
    // to this vector.
    thread_local std::vector<TXMLClassRow> scratch;
    scratch.clear();
    const uintptr_t self = reinterpret_cast<uintptr_t>(this);
    // False for an object whose DefineFields was called directly, which then gets its own table.
    bool inside = tExtent.Object == this;
    for (int32_t i = 0; i < n; ++i) {
        const TXMLFieldDesc& given = rows[i];
        TXMLClassRow row{};
        // Copied field by field into a zeroed row rather than as a whole, so that bytes behind the
        // given name's terminator do not reach SameRows.
        std::strncpy(row.Desc.Name, given.Name, sizeof row.Desc.Name - 1);
        row.Desc.ShortName = given.ShortName;
        row.Desc.Kind = given.Kind;
        row.Desc.CreateItem = given.CreateItem;
        row.Desc.FreeItem = given.FreeItem;
        row.Desc.Stored = true;
        // A row without a target can still be found by FindField, but reading and writing pass
        // over it. It does not prevent sharing.
        if (given.Target) {
            auto target = reinterpret_cast<uintptr_t>(given.Target);
            row.HasTarget = true;
            row.Offset = static_cast<intptr_t>(target - self);
            // The lower bound is tested first so the unsigned subtraction cannot wrap. With a size
            // of 64, a target 63 bytes in is inside and one 64 bytes in is not. One outside target
            // makes the whole table private, since its offset would be wrong for another object.
            inside = inside && target >= tExtent.Begin && target - tExtent.Begin < tExtent.Size;
        }
        scratch.push_back(row);
    }
    // typeid gives the most derived class, because Make calls DefineFields after the constructor
    // has finished.
    if (inside) FTable = SharedTable(typeid(*this), scratch);
    if (!FTable) FTable = new TXMLFieldTable(scratch, false);
    return n;
}

// Returns a copy of the row, which stays usable when the rows are registered again; its Target is
// good as long as the object lives.
TXMLField TXMLParent::FindField(const char* name) const {
    const TXMLClassRow* row = FTable ? FTable->Find(name) : nullptr;
    return row ? TXMLField(WithTarget(this, *row)) : TXMLField();
}

std::vector<TXMLFieldDesc> TXMLParent::GetFields() const {
    std::vector<TXMLFieldDesc> rows;
    if (!FTable) return rows;
    rows.reserve(FTable->Rows.size());
    for (const TXMLClassRow& row : FTable->Rows) rows.push_back(WithTarget(this, row));
    return rows;
}

void* TXMLParent::operator new(size_t size) {
    return TakePoolBlock(size);
}

// The virtual destructor makes the size that of the most derived class, so the pool gets back the
// same size that was asked for in operator new.
void TXMLParent::operator delete(void* object, size_t size) {
    GivePoolBlock(object, size);
}

bool TXMLParent::ReadElement(const TXMLElement* element) {
    return ReadElementAt(element, 1);
}

bool TXMLParent::ReadElementAt(const TXMLElement* element, int32_t depth) {
    // The root counts as depth 1 and each list item adds one; the limit bounds the recursion, and
    // passing it fails the whole read.
    if (!element || depth > kXMLMaxDepth) return false;
    // The reader stores attributes as children in front of the nested elements, so attributes fill
    // members through the same rows.
    for (const TXMLElement* child = element->GetFirstChild(); child; child = child->GetNext()) {
        // Looked up afresh for every child: reading an item may register the
        // rows again.
        const TXMLClassRow* found = FTable ? FTable->Find(child->GetName()) : nullptr;
        // Elements with an unknown name are skipped without failing the read.
        if (!found || !found->HasTarget) continue;
        const TXMLFieldDesc* row = &found->Desc;
        void* target = TargetOf(this, *found);
        const char* text = child->GetText();
        switch (row->Kind) {
            case fkBool: {
                if (!text) break;
                bool value;
                if (!XMLTextToBool(text, &value)) return false;
                *static_cast<bool*>(target) = value;
                break;
            }
            case fkObjectList: {
                // Without a create function no item can be made, so the element fails the read
                // instead of being dropped.
                if (!row->CreateItem) return false;
                TXMLParent* item = row->CreateItem();
                if (!item) return false;
                // Set before the item is read, so that its Validate can already reach the parent.
                item->FParent = this;
                // The list does not own the item yet, so a failed one must be freed here. Items
                // that were added before it stay in the list.
                if (!item->ReadElementAt(child, depth + 1)) {
                    if (row->FreeItem)
                        row->FreeItem(item);
                    else
                        delete item;
                    return false;
                }
                static_cast<TPtrList*>(target)->Add(item, row->FreeItem);
                break;
            }
            case fkFloat:
                if (text) *static_cast<float*>(target) = XMLTextToFloat(text);
                break;
            case fkInt:
                if (text) *static_cast<int32_t*>(target) = XMLTextToInt(text);
                break;
            case fkString:
                // A null text is passed on too, unlike for the other kinds, so AssignString
                // decides what becomes of the old value.
                AssignString(text, static_cast<TOwnedString*>(target));
                break;
            case fkHex: {
                uint32_t value;
                // Text that does not scan keeps the old value and the read goes on, in contrast to
                // fkBool. The bytes are copied because the member may be signed or unsigned.
                if (text && XMLTextToHex(text, &value))
                    std::memcpy(target, &value, sizeof value);
                break;
            }
            case fkStringList:
                // Repeated elements add to the list in document order; reading does not clear what
                // it already held.
                if (text)
                    static_cast<TPtrList*>(target)
                        ->Add(NewString(text), row->FreeItem ? row->FreeItem : FreeBuffer);
                break;
            default:
                break;
        }
    }
    // Comes after the loop so that the items just read are reached as well; an encoding on this
    // element replaces those the items took from their own. The items' Validate has already run by
    // then, while this object's Validate runs with the encoding set.
    if (element->GetEncoding()) SetEncoding(element->GetEncoding(), true);
    return Validate();
}

namespace {

// Declared ahead because AppendRow and AppendFields call each other, one level of nesting per
// round.
void AppendFields(TXMLParent& object, std::string& out);

void AppendRow(const TXMLFieldDesc& row, const void* target, std::string& out) {
    std::string_view tag = TagOf(row);
    char number[32];
    switch (row.Kind) {
        case fkBool:
            AppendElement(out, tag, *static_cast<const bool*>(target) ? "TRUE" : "FALSE");
            break;
        case fkObjectList: {
            const auto* list = static_cast<const TPtrList*>(target);
            // An item without any written field still yields an empty pair of tags, so the number
            // of items survives a round trip.
            for (TListNode* node = list->GetNode(0); node; node = node->GetNext()) {
                AppendOpenTag(out, tag);
                AppendFields(*static_cast<TXMLParent*>(node->GetItem()), out);
                AppendCloseTag(out, tag);
            }
            break;
        }
        case fkFloat:
            AppendElement(out, tag, XMLFloatText(*static_cast<const float*>(target)));
            break;
        case fkInt: {
            // to_chars ignores the locale, so no digit grouping can slip in. The longest result,
            // -2147483648, takes 11 of the 32 characters.
            auto end = std::to_chars(number, number + sizeof number,
                                     *static_cast<const int32_t*>(target))
                           .ptr;
            AppendElement(out, tag, std::string_view(number, static_cast<size_t>(end - number)));
            break;
        }
        case fkString: {
            const auto* value = static_cast<const TOwnedString*>(target);
            // A string without a value writes no element at all.
            if (value->HasValue()) AppendElement(out, tag, value->Get(), true);
            break;
        }
        case fkHex: {
            uint32_t value;
            std::memcpy(&value, target, sizeof value);
            // Lower-case digits without a prefix: 255 becomes ff, and a signed member holding -1
            // becomes ffffffff, which XMLTextToHex reads back to the same bits.
            auto end = std::to_chars(number, number + sizeof number, value, 16).ptr;
            AppendElement(out, tag, std::string_view(number, static_cast<size_t>(end - number)));
            break;
        }
        case fkStringList: {
            const auto* list = static_cast<const TPtrList*>(target);
            for (TListNode* node = list->GetNode(0); node; node = node->GetNext())
                AppendElement(out, tag, static_cast<const char*>(node->GetItem()), true);
            break;
        }
        default:
            break;
    }
}

void AppendFields(TXMLParent& object, std::string& out) {
    // Runs before the rows are fetched, so it may still change members or register the rows again.
    // Once the loop has started, the table must stay as it is, because the loop refers to its
    // rows.
    object.BeforeWrite();
    for (const TXMLClassRow& row : TXMLTableAccess::Rows(object)) {
        const void* target = TargetOf(&object, row);
        if (row.Desc.Stored && target) AppendRow(row.Desc, target, out);
    }
}

}  // namespace

// Building the text first means the stream gets a single write. Unlike WriteXml this does not
// flush, so errors held back in the stream's buffer may show up later.
bool TXMLParent::WriteFields(std::ostream& out) {
    std::string text;
    AppendFields(*this, text);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return out.good();
}

bool TXMLParent::WriteXml(std::ostream& out) {
    std::string text = "<?xml version='1.0'";
    // The name only goes into the declaration; the members' bytes are written as they are stored,
    // without conversion.
    if (FEncoding.HasValue()) {
        text += " encoding='";
        text += FEncoding.Get();
        text += '\'';
    }
    text += " ?>\n<r>";
    AppendFields(*this, text);
    text += "</r>";
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Pushes buffered output down before the state is tested, so that a failure there is seen in
    // the result.
    out.flush();
    return out.good();
}

bool TXMLParent::WriteFile(const std::string& path, TFileMode mode, std::string* error) {
    TAtomicFile file(path, mode);
    // The order matters: Commit is reached only after the document was written without an error.
    bool ok = file.Open() && WriteXml(file.Stream()) && file.Commit();
    // The file may have no message of its own, for example when only the stream failed, so a
    // general one with the path stands in.
    if (!ok && error) *error = file.Error().empty() ? "cannot write " + path : file.Error();
    return ok;
}

void TXMLParent::SetEncoding(const char* name, bool recursive) {
    if (!name) return;
    FEncoding.Assign(name);
    if (!recursive) return;
    for (const TXMLClassRow& row : TXMLTableAccess::Rows(*this)) {
        // Only object lists hold TXMLParent items; the buffers of a string list must not reach the
        // cast below.
        if (row.Desc.Kind != fkObjectList || !row.HasTarget) continue;
        const auto* list = static_cast<const TPtrList*>(TargetOf(this, row));
        for (TListNode* node = list->GetNode(0); node; node = node->GetNext())
            static_cast<TXMLParent*>(node->GetItem())->SetEncoding(FEncoding.Get(), true);
    }
}

void WriteEscaped(std::ostream& out, const char* text) {
    if (!text) return;
    std::string escaped;
    AppendEscaped(escaped, text);
    out.write(escaped.data(), static_cast<std::streamsize>(escaped.size()));
}

int32_t XMLTextToInt(const char* text) {
    if (!text) return 0;
    while (IsCSpace(*text)) ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    int64_t value = 0;
    // The negative side reaches one further: 2147483648 against 2147483647. The work is done in 64
    // bits so that both fit.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Stopping here also keeps the 64-bit value from overflowing on long input. "3000000000"
        // passes the limit at its last digit and gives 2147483647.
        if (value >= limit) {
            value = limit;
            break;
        }
    }
    return static_cast<int32_t>(negative ? -value : value);
}

bool XMLTextToHex(const char* text, uint32_t* value) {
    if (!text || !value) return false;
    while (IsCSpace(*text)) ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    // The prefix is skipped only when a digit follows it, so "0x" alone reads as 0 instead of
    // failing. The tests run from left to right and stop at the terminator.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && HexDigit(text[2]) >= 0) text += 2;
    if (HexDigit(*text) < 0) return false;
    uint64_t result = 0;
    for (int digit; (digit = HexDigit(*text)) >= 0; ++text) {
        result = result * 16 + static_cast<uint64_t>(digit);
        // The sign no longer counts once the value is too large: "-1ffffffff" also gives ffffffff.
        if (result > 0xffffffffu) {
            *value = 0xffffffffu;
            return true;
        }
    }
    // A minus sign wraps within 32 bits, so "-1" gives ffffffff.
    uint32_t low = static_cast<uint32_t>(result);
    *value = negative ? 0u - low : low;
    return true;
}

float XMLTextToFloat(const char* text) {
    if (!text) return 0;
    std::string copy(text);
    size_t comma = copy.find(',');
    // Only the first comma changes: "1,5" gives 1.5, while "1,234,5" becomes "1.234,5" and stops
    // at 1.234.
    if (comma != std::string::npos) copy[comma] = '.';
    // Created once and kept for the life of the process; with it the decimal point does not depend
    // on the locale the program has set.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    double value = strtod_l(copy.c_str(), nullptr, cLocale);
    // Converting a finite double beyond the float range is undefined in C++, so "1e40" is turned
    // into infinity by hand. Infinities and NaN skip this branch and convert directly.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
        return value < 0 ? -std::numeric_limits<float>::infinity()
                         : std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

bool XMLTextToBool(const char* text, bool* value) {
    if (!text) return false;
    // The whole text must match: "True" is accepted, but " TRUE" with a blank is not, and value is
    // then left unset. ReadElementAt turns that into a failed read.
    std::string upper = UpperCopy(text);
    if (upper == "TRUE" || upper == "1") {
        *value = true;
        return true;
    }
    if (upper == "FALSE" || upper == "0") {
        *value = false;
        return true;
    }
    return false;
}

std::string XMLFloatText(float value) {
    char buffer[64];
    // Widening to double is exact, so rounding happens once, at six digits: 0.1 stays 0.1 and
    // 1234567 becomes 1.23457e+06. Reading the text back may therefore give a slightly different
    // float.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                             std::chars_format::general, 6)
                   .ptr;
    return std::string(buffer, static_cast<size_t>(end - buffer));
}
