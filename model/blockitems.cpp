#include "model/blockitems.h"

void TBlockWriter::WriteItem(std::string_view text) {
    if (text.size() > MaxItem) {
        text = text.substr(0, MaxItem);
        ++FCutTexts;
    }
    FBytes.push_back(static_cast<char>(text.size()));
    FBytes.append(text);
}

void TBlockWriter::WriteNumber(int32_t value, int32_t width) {
    auto bits = static_cast<uint32_t>(value);
    FBytes.push_back(static_cast<char>(width));
    for (int32_t i = 0; i < width; ++i) FBytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

bool TBlockReader::Fail(size_t at) {
    if (FFailPos == std::string_view::npos) FFailPos = at;
    return false;
}

bool TBlockReader::ReadItem(std::string_view& text) {
    size_t start = FPos;
    if (FPos >= FBytes.size()) {
        text = {};
        return Fail(start);
    }
    size_t length = static_cast<unsigned char>(FBytes[FPos++]);
    size_t left = FBytes.size() - FPos;
    if (length > left) {
        text = FBytes.substr(FPos);
        FPos = FBytes.size();
        return Fail(start);
    }
    text = FBytes.substr(FPos, length);
    FPos += length;
    return true;
}

bool TBlockReader::ReadNumber(int32_t& field, int32_t width) {
    size_t start = FPos;
    std::string_view item;
    if (!ReadItem(item)) {
        FPos = start;
        return false;
    }
    auto bits = static_cast<uint32_t>(field);
    size_t used = item.size() < static_cast<size_t>(width) ? item.size() : static_cast<size_t>(width);
    for (size_t i = 0; i < used; ++i) {
        uint32_t shift = static_cast<uint32_t>(8 * i);
        bits = (bits & ~(0xFFu << shift)) | (uint32_t(static_cast<unsigned char>(item[i])) << shift);
    }
    field = static_cast<int32_t>(bits);
    return true;
}

bool TBlockReader::ReadFlag(bool& flag) {
    std::string_view item;
    if (!ReadItem(item)) return false;
    if (!item.empty()) flag = item[0] != 0;
    return true;
}

bool TBlockReader::ReadText(std::string& text) {
    std::string_view item;
    bool ok = ReadItem(item);
    text.assign(item);
    return ok;
}
