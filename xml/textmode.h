// Text-mode files: every line feed written is stored as CR LF; readers take
// LF and CR LF alike as one line end.
#pragma once

#include <istream>
#include <ostream>
#include <streambuf>

enum class TFileMode { Binary, Text };

// Writes through to target, storing "\n" as "\r\n". Holds no data itself.
class TTextModeOutBuf : public std::streambuf {
  public:
    explicit TTextModeOutBuf(std::streambuf* target) : FTarget(target) {}

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

  private:
    std::streambuf* FTarget;
};

// Reads from source, giving "\r\n" as "\n" (a lone CR stays). Takes from the
// source only what is already there, so it can sit on a pipe.
class TTextModeInBuf : public std::streambuf {
  public:
    explicit TTextModeInBuf(std::streambuf* source) : FSource(source) {}

  protected:
    int_type underflow() override;

  private:
    std::streambuf* FSource;
    char FBuffer[4096];
};

// An output stream in text mode over another stream (a file opened in binary
// mode, an atomic file, a string stream). Failures of the target show on this
// stream's state.
class TTextOStream : public std::ostream {
  public:
    explicit TTextOStream(std::ostream& target) : std::ostream(nullptr), FBuf(target.rdbuf()) {
        rdbuf(&FBuf);
    }

  private:
    TTextModeOutBuf FBuf;
};

// An input stream in text mode over another stream.
class TTextIStream : public std::istream {
  public:
    explicit TTextIStream(std::istream& source) : std::istream(nullptr), FBuf(source.rdbuf()) {
        rdbuf(&FBuf);
    }

  private:
    TTextModeInBuf FBuf;
};
