// Reader of the engine's requests: framed tokens "<<COM;" name, optionally
// "<<CNT;" count and "<<ARG;" arguments, then "<<DAT;".
#pragma once

#include <string>
#include <vector>

// Where request bytes come from, one at a time; bytes handed back come
// again first.
class TByteSource {
  public:
    virtual ~TByteSource() = default;
    // The next byte (0..255), or -1 at the end of the input.
    int Next() {
        if (FBackCount > 0) return static_cast<unsigned char>(FBack[--FBackCount]);
        return Fetch();
    }
    // Hands back up to 8 bytes just read, in their order.
    void PutBack(const char* bytes, int count) {
        for (int i = count - 1; i >= 0 && FBackCount < 8; --i) FBack[FBackCount++] = bytes[i];
    }

  protected:
    virtual int Fetch() = 0;

  private:
    char FBack[8];
    int FBackCount = 0;
};

// Bytes of a text held by the caller.
class TMemorySource : public TByteSource {
  public:
    TMemorySource(const char* data, std::size_t size) : FAt(data), FEnd(data + size) {}

  protected:
    int Fetch() override { return FAt < FEnd ? static_cast<unsigned char>(*FAt++) : -1; }

  private:
    const char* FAt;
    const char* FEnd;
};

struct TSimRequest {
    std::string Command;
    std::vector<std::string> Args;
};

enum TReadResult {
    rrRequest,    // a whole request, ended by "<<DAT;"
    rrMalformed,  // a request that broke off: an unknown token, a wrong or misplaced count,
                  // an overlong field; the rest of it is skipped by the next read
    rrEnd,        // the input ended
};

// A field (name, count or argument) holds at most this many bytes.
constexpr std::size_t kRequestFieldLimit = 255;
// A request names at most this many arguments.
constexpr int kRequestArgLimit = 16;

// Reads the next request. Bytes before "<<COM;" are skipped, and a "<<COM;"
// inside a request starts the request anew. Returns as soon as "<<DAT;" is
// read, without waiting for what follows.
TReadResult ReadRequest(TByteSource& in, TSimRequest* request);
