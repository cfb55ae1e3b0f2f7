/*
 * Loads a folder of fixture files into 64 KiB memory images, one per device, space and bank, and
 * serves bounded reads and writes on them. Load comes first: it gathers the device folders, writes
 * their numbers into device 0's list, then has LoadDevice copy the pieces to their addresses.
 * Space creates an image on first use, and Read gives zeros for one that was never created.
 * Entries are taken in name order, so where two pieces of a device overlap the later name wins. A
 * failed load stops at the first error and returns it as text.
 */
#include "tools/gateway/fixturememory.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "simulator/netprotocol/netprotocol.h"
#include "tools/gateway/parsenumber.h"

using namespace simu;

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t MaxDevice = 255;  // the device list holds one byte per number

// Piece names and client requests pass the same test, so a space that cannot be asked for cannot
// be loaded either.
bool KnownSpace(unsigned space) {
    return space == msParameters || space == msConfiguration;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct TPieceName {
    unsigned Space = 0;
    unsigned Bank = 0;
    unsigned Address = 0;
    bool Text = false;
};

// "<space>-<bank>-<address hex>.bin|.hex"
bool ParsePieceName(const std::string& name, TPieceName& piece) {
    std::string_view n = name;
    if (n.ends_with(".hex"))
        piece.Text = true;
    else if (!n.ends_with(".bin"))
        return false;
    // Both suffixes are four characters long, so one cut serves either.
    n.remove_suffix(4);
    auto first = n.find('-');
    auto second = first == n.npos ? n.npos : n.find('-', first + 1);
    if (second == n.npos) return false;
    // The fields are parsed as unsigned, so a further '-' or a 0x prefix spoils the name. Address
    // FFFF passes and 10000 does not, which keeps SpaceSize - Address at least 1 in LoadDevice.
    return ParseNumber(n.substr(0, first), piece.Space, 10) &&
           ParseNumber(n.substr(first + 1, second - first - 1), piece.Bank, 10) &&
           ParseNumber(n.substr(second + 1), piece.Address, 16) && KnownSpace(piece.Space) &&
           piece.Bank <= 0xFF && piece.Address < SpaceSize;
}

bool ReadWholeFile(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Directory iteration has no fixed order; sorting makes overlaps and the first reported error the
// same on each run. When ec is set the list may be empty or cut short, so callers must test ec
// before using it.
std::vector<fs::directory_entry> SortedEntries(const fs::path& folder, std::error_code& ec) {
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename() < b.path().filename();
    });
    return entries;
}

}  // namespace

std::string TFixtureMemory::ParseHexText(std::string_view text, std::vector<std::uint8_t>& out) {
    out.clear();
    std::size_t at = 0;
    int line = 1;
    auto fail = [&](const char* what) { return "line " + std::to_string(line) + ": " + what; };
    auto put = [&](std::uint8_t byte) {
        if (at >= SpaceSize) return false;
        // Bytes skipped by @offset become zero: "@4 AB" yields 00 00 00 00 AB. Moving back
        // overwrites earlier bytes, because at and not the end of out decides the place. An
        // @offset with no bytes after it does not lengthen the piece.
        if (out.size() <= at) out.resize(at + 1, 0);
        out[at++] = byte;
        return true;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '"') {
            auto close = text.find('"', i + 1);
            if (close == text.npos) return fail("text without its closing quote");
            for (std::size_t k = i + 1; k < close; ++k) {
                if (text[k] == '\n') return fail("text without its closing quote");
                if (!put(static_cast<std::uint8_t>(text[k])))
                    return fail("piece longer than 64 KiB");
            }
            i = close + 1;
        } else if (c == '@') {
            std::size_t k = i + 1;
            while (k < text.size() && HexDigit(text[k]) >= 0) ++k;
            unsigned offset = 0;
            if (!ParseNumber(text.substr(i + 1, k - i - 1), offset, 16) || offset >= SpaceSize)
                return fail("offset is not a hex number below 10000");
            at = offset;
            i = k;
        } else if (HexDigit(c) >= 0) {
            std::size_t k = i;
            while (k < text.size() && HexDigit(text[k]) >= 0) ++k;
            // A run must hold whole bytes: 1A2B puts 1A and 2B, while 1A2 fails. The even length
            // also keeps text[i + 1] inside the run and leaves i exactly at k.
            if ((k - i) % 2 != 0) return fail("odd number of hex digits");
            for (; i < k; i += 2)
                if (!put(static_cast<std::uint8_t>(HexDigit(text[i]) * 16 + HexDigit(text[i + 1]))))
                    return fail("piece longer than 64 KiB");
        } else {
            return fail("unexpected character");
        }
    }
    return {};
}

std::vector<std::uint8_t>& TFixtureMemory::Space(std::uint32_t device, std::uint8_t space,
                                                 std::uint8_t bank) {
    auto& memory = Spaces[TKey{device, space, bank}];
    // An empty vector means the map has just made the entry. Giving it the full size at once lets
    // callers add any 16-bit address to begin() after checking only the length.
    if (memory.empty()) memory.assign(SpaceSize, 0);
    return memory;
}

std::string TFixtureMemory::LoadDevice(const fs::path& folder, std::uint32_t device) {
    std::error_code ec;
    auto entries = SortedEntries(folder, ec);
    if (ec) return folder.string() + ": " + ec.message();
    for (const auto& entry : entries) {
        const auto path = entry.path();
        TPieceName piece;
        // is_regular_file follows links, so a link to a proper piece needs the separate is_symlink
        // test to be turned away. Unlike the top folder, a device folder may hold nothing but
        // pieces.
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec) ||
            !ParsePieceName(path.filename().string(), piece))
            return path.string() + ": not a memory piece (<space>-<bank>-<address>.bin or .hex)";
        std::string bytes;
        if (!ReadWholeFile(path, bytes)) return path.string() + ": cannot be read";
        std::vector<std::uint8_t> data;
        if (piece.Text) {
            auto error = ParseHexText(bytes, data);
            if (!error.empty()) return path.string() + ": " + error;
        } else {
            data.assign(bytes.begin(), bytes.end());
        }
        // Comparing with the room left avoids a sum past the end: a piece at FFF0 may hold 16
        // bytes, and a 17th fails here before anything is copied.
        if (data.size() > SpaceSize - piece.Address)
            return path.string() + ": runs past the end of the memory space";
        auto& memory = Space(device, static_cast<std::uint8_t>(piece.Space),
                             static_cast<std::uint8_t>(piece.Bank));
        std::copy(data.begin(), data.end(), memory.begin() + piece.Address);
    }
    return {};
}

std::string TFixtureMemory::Load(const fs::path& folder) {
    // The old fixture is dropped before the new one is read, so after an error the object holds a
    // partial load and not the previous contents.
    Spaces.clear();
    Numbers.clear();
    std::error_code ec;
    auto entries = SortedEntries(folder, ec);
    if (ec) return folder.string() + ": " + ec.message();
    bool gatewayFolder = false;
    for (const auto& entry : entries) {
        // Notes beside the device folders are allowed; links are not followed.
        if (entry.is_symlink(ec)) return entry.path().string() + ": symbolic link not followed";
        if (!entry.is_directory(ec)) continue;
        std::uint32_t number = 0;
        if (!ParseNumber(entry.path().filename().string(), number, 10) || number > MaxDevice)
            return entry.path().string() + ": not a device folder (a number 0 to 255)";
        // The gateway's folder is only remembered, which keeps 0 out of both the device list and
        // Devices().
        if (number == 0)
            gatewayFolder = true;
        else
            Numbers.push_back(number);
    }
    // The folders came in text order, where 10 stands before 2. HasDevice searches by halves and
    // needs numeric order, as does the list written below.
    std::sort(Numbers.begin(), Numbers.end());
    const std::size_t listed = (DeviceListSize - DeviceListFirst) / DeviceListStride + 1;
    if (Numbers.size() > listed) return folder.string() + ": more devices than the list holds";
    auto& list = Space(0, msConfiguration, DeviceListBank);
    list[DeviceListAddress] = static_cast<std::uint8_t>(Numbers.size());
    for (std::size_t i = 0; i < Numbers.size(); ++i)
        list[DeviceListAddress + DeviceListFirst + DeviceListStride * i] =
            static_cast<std::uint8_t>(Numbers[i]);
    // The gateway's own pieces come last so that they may replace the list.
    for (auto number : Numbers) {
        auto error = LoadDevice(folder / std::to_string(number), number);
        if (!error.empty()) return error;
    }
    if (gatewayFolder) return LoadDevice(folder / "0", 0);
    return {};
}

bool TFixtureMemory::HasDevice(std::uint32_t device) const {
    // Device 0 needs no folder, since Load makes its list in any case.
    return device == 0 || std::binary_search(Numbers.begin(), Numbers.end(), device);
}

std::vector<std::uint32_t> TFixtureMemory::Devices() const {
    return Numbers;
}

bool TFixtureMemory::Read(std::uint32_t device, std::uint8_t space, std::uint8_t bank,
                          std::uint16_t address, std::size_t length, std::uint8_t* out) const {
    // The address has 16 bits, so the subtraction cannot wrap: FFFF leaves room for one byte. A
    // refused read leaves out untouched.
    if (!HasDevice(device) || !KnownSpace(space) || length > SpaceSize - address) return false;
    auto it = Spaces.find(TKey{device, space, bank});
    // Looking up with find instead of Space keeps Read const and spares an image for memory that
    // was never loaded or written.
    if (it == Spaces.end())
        std::fill_n(out, length, 0);
    else
        std::copy_n(it->second.begin() + address, length, out);
    return true;
}

bool TFixtureMemory::Write(std::uint32_t device, std::uint8_t space, std::uint8_t bank,
                           std::uint16_t address, const std::uint8_t* data, std::size_t length) {
    if (!HasDevice(device) || !KnownSpace(space) || length > SpaceSize - address) return false;
    // The first write to a bank creates its zeroed image. Changes stay in memory and the fixture
    // files keep their contents. There is no lock here; the gateway holds its StateLock while a
    // request works on this memory.
    auto& memory = Space(device, space, bank);
    std::copy_n(data, length, memory.begin() + address);
    return true;
}
