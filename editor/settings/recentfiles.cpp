#include "editor/settings/recentfiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// An attribute value with its character references replaced; false for a
// reference that is not one.
bool DecodeAttribute(std::string_view raw, std::string& out) {
    out.clear();
    for (size_t i = 0; i < raw.size();) {
        if (raw[i] != '&') {
            out += raw[i++];
            continue;
        }
        size_t end = raw.find(';', i);
        if (end == std::string_view::npos) return false;
        std::string_view name = raw.substr(i + 1, end - i - 1);
        i = end + 1;
        if (name == "amp") out += '&';
        else if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            bool hex = name[1] == 'x';
            std::string_view digits = name.substr(hex ? 2 : 1);
            if (digits.empty() || digits.size() > 8) return false;
            unsigned long code = 0;
            for (char c : digits) {
                int d = HexDigit(c);
                if (d < 0 || (!hex && d > 9)) return false;
                code = code * (hex ? 16 : 10) + unsigned(d);
            }
            if (code == 0 || code > 0x10FFFF) return false;
            AppendUtf8(out, code);
        } else {
            return false;
        }
    }
    return true;
}

// The native path of a local "file:" URI; empty when it is none.
std::string LocalPath(std::string_view uri) {
    constexpr std::string_view scheme = "file://";
    if (uri.substr(0, scheme.size()) != scheme) return {};
    uri.remove_prefix(scheme.size());
    size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return {};
    std::string_view host = uri.substr(0, slash);
    if (!host.empty() && host != "localhost") return {};
    uri.remove_prefix(slash);
    if (uri.find_first_of("?#") != std::string_view::npos) return {};
    std::string path;
    for (size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] != '%') {
            path += uri[i];
            continue;
        }
        if (i + 2 >= uri.size()) return {};
        int high = HexDigit(uri[i + 1]), low = HexDigit(uri[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return {};
        path += char(high * 16 + low);
        i += 2;
    }
    return path;
}

// A time of the list ("2024-03-01T10:20:30.123456Z") as a text that sorts
// like the time: fourteen digits of date and time, nine of the fraction.
std::string TimeKey(std::string_view stamp) {
    std::string key;
    size_t i = 0;
    for (; i < stamp.size() && key.size() < 14; ++i)
        if (stamp[i] >= '0' && stamp[i] <= '9') key += stamp[i];
    if (key.size() < 14) return {};
    std::string fraction;
    if (i < stamp.size() && stamp[i] == '.')
        for (++i; i < stamp.size() && stamp[i] >= '0' && stamp[i] <= '9'; ++i)
            if (fraction.size() < 9) fraction += stamp[i];
    fraction.resize(9, '0');
    return key + fraction;
}

struct TEntry {
    std::string Path;
    std::string Time;
};

// Reads the attributes of the tag that starts at text[at] (just after its
// name) up to its end; at is left after the tag. false for a tag that does
// not end.
bool ReadAttributes(std::string_view text, size_t& at, TEntry& entry) {
    std::string href, newest;
    bool badHref = false;
    for (;;) {
        while (at < text.size() && IsBlank(text[at])) ++at;
        if (at >= text.size()) return false;
        if (text[at] == '>' || text[at] == '/') {
            size_t end = text.find('>', at);
            if (end == std::string_view::npos) return false;
            at = end + 1;
            break;
        }
        size_t nameStart = at;
        while (at < text.size() && text[at] != '=' && text[at] != '>' && !IsBlank(text[at])) ++at;
        std::string_view name = text.substr(nameStart, at - nameStart);
        while (at < text.size() && IsBlank(text[at])) ++at;
        if (at >= text.size() || text[at] != '=') return false;
        ++at;
        while (at < text.size() && IsBlank(text[at])) ++at;
        if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return false;
        char quote = text[at++];
        size_t end = text.find(quote, at);
        if (end == std::string_view::npos) return false;
        std::string_view raw = text.substr(at, end - at);
        at = end + 1;
        std::string value;
        if (!DecodeAttribute(raw, value)) {
            if (name == "href") badHref = true;
            continue;
        }
        if (name == "href") {
            href = value;
        } else if (name == "added" || name == "modified" || name == "visited") {
            std::string key = TimeKey(value);
            if (key > newest) newest = key;
        }
    }
    entry.Path = badHref ? std::string() : LocalPath(href);
    entry.Time = newest;
    return true;
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::vector<std::string> RecentBlockFiles(std::string_view xbel, size_t limit) {
    std::vector<TEntry> entries;
    size_t at = 0;
    while ((at = xbel.find('<', at)) != std::string_view::npos) {
        std::string_view rest = xbel.substr(at);
        auto skipTo = [&](std::string_view end) {
            size_t found = xbel.find(end, at);
            at = found == std::string_view::npos ? xbel.size() : found + end.size();
        };
        if (rest.substr(0, 4) == "<!--") {
            skipTo("-->");
        } else if (rest.substr(0, 9) == "<![CDATA[") {
            skipTo("]]>");
        } else if (rest.substr(0, 2) == "<?") {
            skipTo("?>");
        } else if (rest.substr(0, 9) == "<bookmark" && rest.size() > 9 &&
                   (IsBlank(rest[9]) || rest[9] == '>' || rest[9] == '/')) {
            at += 9;
            TEntry entry;
            if (!ReadAttributes(xbel, at, entry)) break;
            if (EndsWith(entry.Path, ".ab") && entry.Path.find('\0') == std::string::npos)
                entries.push_back(std::move(entry));
        } else {
            ++at;
        }
    }
    // Later entries of equal time were added later.
    std::reverse(entries.begin(), entries.end());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TEntry& a, const TEntry& b) { return a.Time > b.Time; });
    std::vector<std::string> files;
    std::unordered_set<std::string> seen;
    for (TEntry& entry : entries) {
        if (files.size() >= limit) break;
        if (seen.insert(entry.Path).second) files.push_back(std::move(entry.Path));
    }
    return files;
}

std::string RecentListPath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::string(data) + "/recently-used.xbel";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share/recently-used.xbel";
    return {};
}
