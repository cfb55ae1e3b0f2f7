/*
 * Packs values into length-prefixed items in one growing byte string and unpacks them from a view
 * of such bytes. Typed reads go through ReadItem, which alone advances the position; numbers and
 * flags are then checked before the caller's field changes. Failures end in FailAt, where the
 * earliest place wins.
 */
#include "model/blockitems.h"

#include "xml/pathname.h"

void TBlockWriter::WriteItem(std::string_view text) {
    if (text.size() > MaxItem) {
        text = text.substr(0, MaxItem);
        ++FCutTexts;
    }
    // The cut above keeps the size within one byte; 256 would be stored as 0 and misalign every
    // later item.
    FBytes.push_back(static_cast<char>(text.size()));
    FBytes.append(text);
}

void TBlockWriter::WritePath(std::string_view tag, std::string_view path) {
    std::string text;
    if (!PathToText(path, text)) {
        if (FUnstorablePath.empty()) FUnstorablePath = path;
        text = ShownPath(path);
    }
    WriteText(tag, text);
}

void TBlockWriter::WriteNumber(int32_t value, int32_t width) {
    auto bits = static_cast<uint32_t>(value);
    FBytes.push_back(static_cast<char>(width));
    // 258 at width 4 appends 2, 1, 0, 0 after the length byte 4.
    for (int32_t i = 0; i < width; ++i) FBytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

bool TBlockReader::FailAt(size_t at) {
    if (FFailPos == std::string_view::npos) FFailPos = at;
    return false;
}

bool TBlockReader::ReadItem(std::string_view& text) {
    size_t start = FPos;
    if (FPos >= FBytes.size()) {
        text = {};
        return FailAt(start);
    }
    // Without the unsigned cast, lengths above 127 would turn huge where char is signed.
    size_t length = static_cast<unsigned char>(FBytes[FPos++]);
    size_t left = FBytes.size() - FPos;
    if (length > left) {
        text = FBytes.substr(FPos);
        // Using up the rest makes later reads fail too.
        FPos = FBytes.size();
        return FailAt(start);
    }
    text = FBytes.substr(FPos, length);
    FPos += length;
    return true;
}

bool TBlockReader::ReadNumber(int32_t& field, int32_t width) {
    std::string_view item;
    if (!ReadItem(item)) return false;
    if (item.size() != static_cast<size_t>(width)) return Reject(item);
    uint32_t bits = 0;
    for (size_t i = item.size(); i-- > 0;) bits = (bits << 8) | static_cast<unsigned char>(item[i]);
    field = static_cast<int32_t>(bits);
    return true;
}

bool TBlockReader::ReadFlag(bool& flag) {
    std::string_view item;
    if (!ReadItem(item)) return false;
    // Size is tested first, so an empty item is never indexed.
    if (item.size() != 1 || static_cast<unsigned char>(item[0]) > 1) return Reject(item);
    flag = item[0] != 0;
    return true;
}

bool TBlockReader::ReadText(std::string& text) {
    std::string_view item;
    bool ok = ReadItem(item);
    text.assign(item);
    return ok;
}
