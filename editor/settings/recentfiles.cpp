#include "editor/settings/recentfiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <unordered_set>

#include "editor/settings/dirsconf.h"
#include "xml/atomicfile.h"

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

// A bookmark's start tag: where it lies, the file it names (empty when it
// names no local file), its newest time as a sorting key, and where its
// time attributes' values lie.
struct TBookmarkTag {
    size_t Begin = 0;  // at its "<"
    size_t Close = 0;  // at the "/" or ">" that ends it
    std::string Path;
    std::string Time;
    struct TValue {
        std::string_view Name;
        size_t Begin, End;
    };
    std::vector<TValue> Times;
};

// Reads the attributes of the tag that starts at text[at] (just after its
// name) up to its end; at is left after the tag. false for a tag that does
// not end.
bool ReadAttributes(std::string_view text, size_t& at, TBookmarkTag& tag) {
    std::string href, newest;
    bool badHref = false;
    for (;;) {
        while (at < text.size() && IsBlank(text[at])) ++at;
        if (at >= text.size()) return false;
        if (text[at] == '>' || text[at] == '/') {
            size_t end = text.find('>', at);
            if (end == std::string_view::npos) return false;
            tag.Close = at;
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
        if (name == "added" || name == "modified" || name == "visited")
            tag.Times.push_back({name, at, end});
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
    tag.Path = badHref ? std::string() : LocalPath(href);
    tag.Time = newest;
    return true;
}

// The bookmarks of a list in their order, and where the list's end tag
// lies (npos when none was found). false when a tag does not end: what was
// read before it is kept.
bool ScanBookmarks(std::string_view xbel, std::vector<TBookmarkTag>& tags, size_t& listEnd) {
    listEnd = std::string_view::npos;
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
            TBookmarkTag tag;
            tag.Begin = at;
            at += 9;
            if (!ReadAttributes(xbel, at, tag)) return false;
            tags.push_back(std::move(tag));
        } else {
            if (rest.substr(0, 7) == "</xbel>") listEnd = at;
            ++at;
        }
    }
    return true;
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A local path as a "file:" URI: every byte but the unreserved ones and
// "/" percent-encoded, so that the URI needs no escaping in an attribute.
std::string FileUri(const std::string& path) {
    static const char digits[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            uri += char(c);
        } else {
            uri += '%';
            uri += digits[c >> 4];
            uri += digits[c & 15];
        }
    }
    return uri;
}

const char kListHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\"\n"
    "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
    "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
    ">\n";

std::string NewBookmark(const std::string& path, const std::string& stamp) {
    return "  <bookmark href=\"" + FileUri(path) + "\" added=\"" + stamp + "\" modified=\"" +
           stamp + "\" visited=\"" + stamp +
           "\">\n"
           "    <info>\n"
           "      <metadata owner=\"http://freedesktop.org\">\n"
           "        <mime:mime-type type=\"application/octet-stream\"/>\n"
           "        <bookmark:applications>\n"
           "          <bookmark:application name=\"tovalik\" exec=\"&apos;tovalik %u&apos;\" "
           "modified=\"" + stamp + "\" count=\"1\"/>\n"
           "        </bookmark:applications>\n"
           "      </metadata>\n"
           "    </info>\n"
           "  </bookmark>\n";
}

bool IsBlankText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsBlank);
}

}  // namespace

std::vector<std::string> RecentBlockFiles(std::string_view xbel, size_t limit) {
    std::vector<TBookmarkTag> tags;
    size_t listEnd;
    ScanBookmarks(xbel, tags, listEnd);
    std::vector<TBookmarkTag*> entries;
    for (TBookmarkTag& tag : tags)
        if (EndsWith(tag.Path, ".ab") && tag.Path.find('\0') == std::string::npos)
            entries.push_back(&tag);
    // Later entries of equal time were added later.
    std::reverse(entries.begin(), entries.end());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TBookmarkTag* a, const TBookmarkTag* b) { return a->Time > b->Time; });
    std::vector<std::string> files;
    std::unordered_set<std::string> seen;
    for (TBookmarkTag* entry : entries) {
        if (files.size() >= limit) break;
        if (seen.insert(entry->Path).second) files.push_back(std::move(entry->Path));
    }
    return files;
}

bool AddRecentFile(std::string_view xbel, const std::string& path, const std::string& stamp,
                   std::string& merged) {
    merged.clear();
    if (IsBlankText(xbel)) {
        merged = kListHead + NewBookmark(path, stamp) + "</xbel>\n";
        return true;
    }
    std::vector<TBookmarkTag> tags;
    size_t listEnd;
    if (!ScanBookmarks(xbel, tags, listEnd) || listEnd == std::string_view::npos ||
        (!tags.empty() && listEnd < tags.back().Close))
        return false;
    // The file's own entries get the new time; everything else stays as
    // it was, byte for byte.
    size_t copied = 0;
    bool known = false;
    for (const TBookmarkTag& tag : tags) {
        if (tag.Path != path) continue;
        known = true;
        bool modified = false, visited = false;
        for (const TBookmarkTag::TValue& value : tag.Times) {
            if (value.Name == "added") continue;
            merged.append(xbel.substr(copied, value.Begin - copied));
            merged += stamp;
            copied = value.End;
            (value.Name == "modified" ? modified : visited) = true;
        }
        merged.append(xbel.substr(copied, tag.Close - copied));
        copied = tag.Close;
        if (!modified) merged += " modified=\"" + stamp + "\"";
        if (!visited) merged += " visited=\"" + stamp + "\"";
    }
    if (!known) {
        merged.append(xbel.substr(copied, listEnd - copied));
        copied = listEnd;
        merged += NewBookmark(path, stamp);
    }
    merged.append(xbel.substr(copied));
    // Text around the end that only looks like a list (a tag cut short
    // before it) would swallow the entry: such a list is none.
    std::vector<std::string> files = RecentBlockFiles(merged, SIZE_MAX);
    if (EndsWith(path, ".ab") && std::find(files.begin(), files.end(), path) == files.end()) {
        merged.clear();
        return false;
    }
    return true;
}

std::string RecentStamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    auto micro = duration_cast<microseconds>(when.time_since_epoch()).count();
    time_t seconds = time_t(micro / 1000000);
    long fraction = long(micro % 1000000);
    if (fraction < 0) {
        fraction += 1000000;
        --seconds;
    }
    struct tm utc {};
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06ldZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, fraction);
    return text;
}

namespace {

// The list's bytes; false when it exists but cannot be read.
bool ReadList(const std::string& path, std::string& bytes, bool& exists) {
    bytes.clear();
    std::error_code failed;
    exists = std::filesystem::exists(path, failed);
    if (!exists) return !failed;
    return ReadRegularFile(path, bytes);
}

}  // namespace

bool AddToRecentList(const std::string& listPath, const std::string& file,
                     const std::string& stamp, std::string* error,
                     const std::function<void()>& written) {
    auto fail = [&](const std::string& why) {
        if (error) *error = listPath + ": " + why;
        return false;
    };
    // Another program may write the list while it is merged here: when the
    // list changed, the merge is made again from what it holds now.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string before, merged;
        bool exists = false;
        if (!ReadList(listPath, before, exists)) return fail("cannot be read");
        if (!AddRecentFile(before, file, stamp, merged))
            return fail("is no list of recently used files; it is left as it is");
        std::error_code failed;
        std::filesystem::create_directories(std::filesystem::path(listPath).parent_path(), failed);
        TAtomicFile out(listPath);
        if (out.Open()) out.Stream() << merged;
        if (!out.Close()) return fail(out.Error());
        if (written) written();
        std::string now;
        bool stillThere = false;
        if (!ReadList(listPath, now, stillThere)) return fail("cannot be read");
        if (now != before || stillThere != exists) continue;
        if (!out.Commit()) return fail(out.Error());
        // The list tells what its owner worked on: only the owner reads it.
        if (!exists) ::chmod(listPath.c_str(), 0600);
        return true;
    }
    return fail("keeps changing");
}

std::string RecentListPath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::string(data) + "/recently-used.xbel";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share/recently-used.xbel";
    return {};
}
