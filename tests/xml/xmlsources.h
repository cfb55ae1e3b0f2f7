// Sources that hand a document to the reader in the ways real streams do,
// and a one-line picture of a read tree, for the reader's tests and its
// fuzz target alike.
#pragma once

#include <algorithm>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "xml/xmlreader.h"

// name, "=text" when there is one, "@encoding" when there is one, and the
// children in braces.
inline std::string Dump(const TXMLElement* e) {
    std::string out = e->GetName();
    if (e->GetText()) out += std::string("=") + e->GetText();
    if (e->GetEncoding()) out += std::string("@") + e->GetEncoding();
    if (const TXMLElement* child = e->GetFirstChild()) {
        out += "{";
        for (; child; child = child->GetNext()) {
            out += Dump(child);
            if (child->GetNext()) out += ",";
        }
        out += "}";
    }
    return out;
}

// A stream buffer that hands out one character at a time and has no get
// area, like the one over a C stdin.
class TOneByOneBuf : public std::streambuf {
  public:
    explicit TOneByOneBuf(std::string text) : FText(std::move(text)) {}
    size_t Position() const { return FAt; }

  protected:
    int_type underflow() override {
        return FAt < FText.size() ? traits_type::to_int_type(FText[FAt]) : traits_type::eof();
    }
    int_type uflow() override {
        return FAt < FText.size() ? traits_type::to_int_type(FText[FAt++]) : traits_type::eof();
    }

  private:
    std::string FText;
    size_t FAt = 0;
};

// A stream buffer that holds a few characters at a time, so that tags and
// texts straddle two fillings of its buffer.
class TChunkBuf : public std::streambuf {
  public:
    TChunkBuf(std::string text, size_t chunk)
        : FText(std::move(text)), FChunk(chunk), FBuffer(chunk) {}
    size_t Position() const { return FBase + static_cast<size_t>(gptr() - eback()); }

  protected:
    // Each filling goes over the last one, as in a file's buffer.
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        FBase += static_cast<size_t>(egptr() - eback());
        if (FBase >= FText.size()) return traits_type::eof();
        size_t n = std::min(FChunk, FText.size() - FBase);
        std::copy_n(FText.data() + FBase, n, FBuffer.data());
        setg(FBuffer.data(), FBuffer.data(), FBuffer.data() + n);
        return traits_type::to_int_type(*gptr());
    }

  private:
    std::string FText;
    size_t FChunk;
    std::vector<char> FBuffer;
    size_t FBase = 0;
};

// A stream buffer that only peeks without a get area, and fills one when a
// character is taken: what a source over a pipe may do to read ahead.
class TPeekThenFillBuf : public std::streambuf {
  public:
    TPeekThenFillBuf(std::string text, size_t chunk) : FText(std::move(text)), FChunk(chunk) {}

  protected:
    int_type underflow() override {
        return FAt < FText.size() ? traits_type::to_int_type(FText[FAt]) : traits_type::eof();
    }
    int_type uflow() override {
        if (FAt >= FText.size()) return traits_type::eof();
        char* begin = FText.data() + FAt;
        size_t n = std::min(FChunk, FText.size() - FAt);
        FAt += n;
        setg(begin, begin + 1, begin + n);
        return traits_type::to_int_type(*begin);
    }

  private:
    std::string FText;
    size_t FChunk;
    size_t FAt = 0;
};
