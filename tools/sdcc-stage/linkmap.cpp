/*
 * Reads two text outputs of the linker by splitting lines into words or at marker characters, and
 * writes a third text from the results. ReadLinkMap remembers the area whose heading it met last
 * and hands it the symbol lines that follow; ReadDebugSymbols collects type and address lines
 * under a common key and returns the symbols that got both. WriteUniterMap takes areas as the
 * first reader returns them, together with a list of fixed variables that the caller picks. Lines
 * that do not fit the expected shape are skipped without an error.
 */
#include "tools/sdcc-stage/linkmap.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>

namespace {

// The words are views into line and hold as long as the text behind it.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A whole word of at most maxDigits digits in base.
std::optional<uint32_t> Number(std::string_view text, size_t maxDigits, int base) {
    uint32_t value = 0;
    // The digit limit keeps the value within 32 bits: eight hex digits reach 0xFFFFFFFF, nine
    // decimal ones 999999999.
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<uint32_t> HexNumber(std::string_view text) {
    return Number(text, 8, 16);
}

std::optional<uint32_t> DecimalNumber(std::string_view text) {
    return Number(text, 9, 10);
}

// A last line without a line feed is visited too, while a line feed at the end of the text adds no
// empty line.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        visit(line);
        pos = end + 1;
    }
}

}  // namespace

// Compares whole pieces between commas, so "REL,CON,XDATA" matches and a longer word that contains
// XDATA does not.
bool TMapArea::IsExternalRam() const {
    size_t pos = 0;
    while (pos <= Attributes.size()) {
        size_t end = Attributes.find(',', pos);
        if (end == std::string::npos) end = Attributes.size();
        if (std::string_view(Attributes).substr(pos, end - pos) == "XDATA") return true;
        pos = end + 1;
    }
    return false;
}

std::vector<TMapArea> ReadLinkMap(std::string_view text) {
    std::vector<TMapArea> areas;
    std::map<std::string, size_t, std::less<>> byName;
    // Points into areas, which may move when it grows; the heading branch sets it again after its
    // push_back, before a symbol line can use it.
    TMapArea* current = nullptr;
    ForEachLine(text, [&](std::string_view line) {
        const std::vector<std::string_view> w = Words(line);
        // "NAME  00000200  00000016 =  22. bytes (REL,CON,XDATA)"
        if (w.size() >= 7 && w[w.size() - 2] == "bytes" && w[w.size() - 4] == "=" &&
            w.back().size() >= 2 && w.back().front() == '(' && w.back().back() == ')') {
            // Fields are counted from the end of the line: with the seven words above, address is
            // word 1, size word 2 and name word 0.
            const std::optional<uint32_t> address = HexNumber(w[w.size() - 6]);
            const std::optional<uint32_t> size = HexNumber(w[w.size() - 5]);
            if (!address || !size) return;
            const std::string name(w[w.size() - 7]);
            auto it = byName.find(name);
            // A heading repeated on a later page keeps the first address and size, but its area
            // becomes current again and takes further symbols.
            if (it == byName.end()) {
                it = byName.emplace(name, areas.size()).first;
                TMapArea area;
                area.Name = name;
                area.Address = *address;
                area.Size = *size;
                area.Attributes = std::string(w.back().substr(1, w.back().size() - 2));
                areas.push_back(std::move(area));
            }
            current = &areas[it->second];
            return;
        }
        if (current == nullptr || w.empty()) return;
        // "D:   00000200  __ARR0   module" or "     00000100  _INTARRO  module"
        size_t k = 0;
        if (w[0].size() == 2 && w[0][1] == ':') k = 1;
        // The address must fill eight characters, which passes over other text lines inside an
        // area.
        if (w.size() < k + 2 || w[k].size() != 8) return;
        const std::optional<uint32_t> address = HexNumber(w[k]);
        if (!address) return;
        current->Symbols.push_back({std::string(w[k + 1]), *address});
    });
    return areas;
}

std::vector<TDebugSymbol> ReadDebugSymbols(std::string_view text) {
    // Type and address stand on separate lines that may come in either order; the flags tell which
    // has been seen.
    struct TPartial {
        TDebugSymbol Symbol;
        bool Typed = false;
        bool Placed = false;
    };
    std::map<std::string, TPartial, std::less<>> byKey;
    std::vector<std::string> order;
    auto entry = [&](std::string_view key) -> TPartial* {
        // key: "<scope>$<name>$<level>$<block>"
        const size_t d1 = key.find('$');
        if (d1 == std::string_view::npos || d1 == 0) return nullptr;
        const size_t d2 = key.find('$', d1 + 1);
        if (d2 == std::string_view::npos || d2 == d1 + 1) return nullptr;
        auto it = byKey.find(key);
        // The whole key tells symbols apart, so equal names in different scopes or blocks stay
        // separate. G$INTARRO$0_0$0 gives scope G and name INTARRO.
        if (it == byKey.end()) {
            it = byKey.emplace(std::string(key), TPartial{}).first;
            it->second.Symbol.Scope = std::string(key.substr(0, d1));
            it->second.Symbol.Name = std::string(key.substr(d1 + 1, d2 - d1 - 1));
            order.push_back(it->first);
        }
        return &it->second;
    };
    ForEachLine(text, [&](std::string_view line) {
        if (line.starts_with("S:")) {
            // S:G$INTARRO$0_0$0({4}DA2d,SI:S),F,0,0
            const size_t open = line.find("({");
            const size_t close = line.find('}', open == std::string_view::npos ? 0 : open);
            // The last ")," closes the type, and the character behind it is the memory space: the
            // example gives size 4 and space F.
            const size_t tail = line.rfind("),");
            if (open == std::string_view::npos || close == std::string_view::npos ||
                tail == std::string_view::npos || tail < close || tail + 2 >= line.size())
                return;
            const std::optional<uint32_t> size =
                DecimalNumber(line.substr(open + 2, close - open - 2));
            if (!size) return;
            TPartial* p = entry(line.substr(2, open - 2));
            if (p == nullptr) return;
            p->Symbol.Size = *size;
            p->Symbol.Space = line[tail + 2];
            p->Typed = true;
        } else if (line.starts_with("L:")) {
            // L:G$INTARRO$0_0$0:100 (function lines carry no type record and drop out)
            const size_t colon = line.rfind(':');
            if (colon <= 2) return;
            const std::optional<uint32_t> address = HexNumber(line.substr(colon + 1));
            if (!address) return;
            TPartial* p = entry(line.substr(2, colon - 2));
            if (p == nullptr) return;
            p->Symbol.Address = *address;
            p->Placed = true;
        }
    });
    std::vector<TDebugSymbol> symbols;
    // byKey is sorted by key; order brings back the sequence of first appearance.
    for (const std::string& key : order) {
        const TPartial& p = byKey.find(key)->second;
        if (p.Typed && p.Placed) symbols.push_back(p.Symbol);
    }
    return symbols;
}

namespace {

// Names are cut so that no line reaches the uniter's line limit.
constexpr size_t kMaxMapName = 200;

// The address column has four hex digits, so a higher address is shown as FFFF.
void AppendLine(std::string& out, uint64_t address, std::string_view type, std::string_view name) {
    char head[40];
    std::snprintf(head, sizeof head, "  X:%04XH         %-14s",
                  static_cast<unsigned>(std::min<uint64_t>(address, 0xFFFF)),
                  std::string(type).c_str());
    out += head;
    out += name.substr(0, kMaxMapName);
    out += "\r\n";
}

}  // namespace

std::string WriteUniterMap(std::string_view title, const std::vector<TRamVariable>& fixed,
                           const std::vector<TMapArea>& areas) {
    std::string out = "LINK MAP OF ";
    out += title.substr(0, kMaxMapName);
    out += "\r\n\r\n  VALUE           TYPE          NAME\r\n";
    out += "  ----------------------------------\r\n";
    std::vector<TRamVariable> sorted = fixed;
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const TRamVariable& a, const TRamVariable& b) { return a.Address < b.Address; });
    for (const TRamVariable& v : sorted) AppendLine(out, v.Address, "PUBLIC", v.Name);
    for (const TMapArea& area : areas) {
        if (!area.IsExternalRam() || area.Size == 0) continue;
        for (const TMapSymbol& s : area.Symbols) {
            std::string_view name = s.Name;
            if (name.find('$') != std::string_view::npos) continue;  // debug records
            // _INTARRO becomes INTARRO, as the C source spells it.
            if (name.starts_with("_")) name.remove_prefix(1);
            AppendLine(out, s.Address, "PUBLIC", name);
        }
        // Address 0x200 with size 0x16 gives 0x215. The size test above keeps the subtraction from
        // reaching below the area.
        AppendLine(out, uint64_t{area.Address} + area.Size - 1, "SYMBOL", "?" + area.Name + "?END");
    }
    return out;
}
