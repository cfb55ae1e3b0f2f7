#include "xml/xmlparent.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include <locale.h>

#include "xml/atomicfile.h"
#include "xml/codepage.h"
#include "xml/xmlreader.h"

namespace {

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

inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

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

int32_t TXMLParent::RegisterFields(const TXMLFieldDesc* rows, int32_t n) {
    FFields.clear();
    if (!rows || n <= 0) return 0;
    FFields.assign(rows, rows + n);
    for (TXMLFieldDesc& row : FFields) {
        row.Name[sizeof row.Name - 1] = '\0';
        row.Stored = true;
    }
    return n;
}

const TXMLFieldDesc* TXMLParent::FindField(const char* name) const {
    if (!name) return nullptr;
    bool single = name[0] != '\0' && name[1] == '\0';
    for (const TXMLFieldDesc& row : FFields) {
        if (single && row.ShortName != '?') {
            if (row.ShortName == name[0]) return &row;
        } else if (std::strcmp(row.Name, name) == 0) {
            return &row;
        }
    }
    return nullptr;
}

bool TXMLParent::ReadElement(const TXMLElement* element) {
    return ReadElementAt(element, 1);
}

bool TXMLParent::ReadElementAt(const TXMLElement* element, int32_t depth) {
    if (!element || depth > kXMLMaxDepth) return false;
    const TPtrList& children = element->GetChildren();
    for (TListNode* node = children.GetNode(0); node; node = node->GetNext()) {
        auto* child = static_cast<const TXMLElement*>(node->GetItem());
        const TXMLFieldDesc* row = FindField(child->GetName());
        if (!row || !row->Target) continue;
        const char* text = child->GetText();
        switch (row->Kind) {
            case fkBool: {
                if (!text) break;
                bool value;
                if (!XMLTextToBool(text, &value)) return false;
                *static_cast<bool*>(row->Target) = value;
                break;
            }
            case fkObjectList: {
                if (!row->CreateItem) return false;
                TXMLParent* item = row->CreateItem();
                if (!item) return false;
                item->FParent = this;
                if (!item->ReadElementAt(child, depth + 1)) {
                    if (row->FreeItem)
                        row->FreeItem(item);
                    else
                        delete item;
                    return false;
                }
                static_cast<TPtrList*>(row->Target)->Add(item, row->FreeItem);
                break;
            }
            case fkFloat:
                if (text) *static_cast<float*>(row->Target) = XMLTextToFloat(text);
                break;
            case fkInt:
                if (text) *static_cast<int32_t*>(row->Target) = XMLTextToInt(text);
                break;
            case fkString:
                AssignString(text, static_cast<TOwnedString*>(row->Target));
                break;
            case fkHex: {
                uint32_t value;
                if (text && XMLTextToHex(text, &value))
                    std::memcpy(row->Target, &value, sizeof value);
                break;
            }
            case fkStringList:
                if (text)
                    static_cast<TPtrList*>(row->Target)
                        ->Add(NewString(text), row->FreeItem ? row->FreeItem : FreeBuffer);
                break;
            default:
                break;
        }
    }
    if (element->GetEncoding()) SetEncoding(element->GetEncoding(), true);
    return Validate();
}

namespace {

void AppendFields(TXMLParent& object, std::string& out);

void AppendRow(const TXMLFieldDesc& row, std::string& out) {
    std::string_view tag = TagOf(row);
    char number[32];
    switch (row.Kind) {
        case fkBool:
            AppendElement(out, tag, *static_cast<const bool*>(row.Target) ? "TRUE" : "FALSE");
            break;
        case fkObjectList: {
            const auto* list = static_cast<const TPtrList*>(row.Target);
            for (TListNode* node = list->GetNode(0); node; node = node->GetNext()) {
                AppendOpenTag(out, tag);
                AppendFields(*static_cast<TXMLParent*>(node->GetItem()), out);
                AppendCloseTag(out, tag);
            }
            break;
        }
        case fkFloat:
            AppendElement(out, tag, XMLFloatText(*static_cast<const float*>(row.Target)));
            break;
        case fkInt: {
            auto end = std::to_chars(number, number + sizeof number,
                                     *static_cast<const int32_t*>(row.Target))
                           .ptr;
            AppendElement(out, tag, std::string_view(number, static_cast<size_t>(end - number)));
            break;
        }
        case fkString: {
            const auto* value = static_cast<const TOwnedString*>(row.Target);
            if (value->HasValue()) AppendElement(out, tag, value->Get(), true);
            break;
        }
        case fkHex: {
            uint32_t value;
            std::memcpy(&value, row.Target, sizeof value);
            auto end = std::to_chars(number, number + sizeof number, value, 16).ptr;
            AppendElement(out, tag, std::string_view(number, static_cast<size_t>(end - number)));
            break;
        }
        case fkStringList: {
            const auto* list = static_cast<const TPtrList*>(row.Target);
            for (TListNode* node = list->GetNode(0); node; node = node->GetNext())
                AppendElement(out, tag, static_cast<const char*>(node->GetItem()), true);
            break;
        }
        default:
            break;
    }
}

void AppendFields(TXMLParent& object, std::string& out) {
    object.BeforeWrite();
    for (const TXMLFieldDesc& row : object.GetFields())
        if (row.Stored && row.Target) AppendRow(row, out);
}

}  // namespace

bool TXMLParent::WriteFields(std::ostream& out) {
    std::string text;
    AppendFields(*this, text);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return out.good();
}

bool TXMLParent::WriteXml(std::ostream& out) {
    std::string text = "<?xml version='1.0'";
    if (FEncoding.HasValue()) {
        text += " encoding='";
        text += FEncoding.Get();
        text += '\'';
    }
    text += " ?>\n<r>";
    AppendFields(*this, text);
    text += "</r>";
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    return out.good();
}

bool TXMLParent::WriteFile(const std::string& path, TFileMode mode, std::string* error) {
    TAtomicFile file(path, mode);
    bool ok = file.Open() && WriteXml(file.Stream()) && file.Commit();
    if (!ok && error) *error = file.Error().empty() ? "cannot write " + path : file.Error();
    return ok;
}

void TXMLParent::SetEncoding(const char* name, bool recursive) {
    if (!name) return;
    FEncoding.Assign(name);
    if (!recursive) return;
    for (const TXMLFieldDesc& row : FFields) {
        if (row.Kind != fkObjectList || !row.Target) continue;
        const auto* list = static_cast<const TPtrList*>(row.Target);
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
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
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
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && HexDigit(text[2]) >= 0) text += 2;
    if (HexDigit(*text) < 0) return false;
    uint64_t result = 0;
    for (int digit; (digit = HexDigit(*text)) >= 0; ++text) {
        result = result * 16 + static_cast<uint64_t>(digit);
        if (result > 0xffffffffu) {
            *value = 0xffffffffu;
            return true;
        }
    }
    uint32_t low = static_cast<uint32_t>(result);
    *value = negative ? 0u - low : low;
    return true;
}

float XMLTextToFloat(const char* text) {
    if (!text) return 0;
    std::string copy(text);
    size_t comma = copy.find(',');
    if (comma != std::string::npos) copy[comma] = '.';
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    double value = strtod_l(copy.c_str(), nullptr, cLocale);
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
        return value < 0 ? -std::numeric_limits<float>::infinity()
                         : std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

bool XMLTextToBool(const char* text, bool* value) {
    if (!text) return false;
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
    auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                             std::chars_format::general, 6)
                   .ptr;
    return std::string(buffer, static_cast<size_t>(end - buffer));
}
