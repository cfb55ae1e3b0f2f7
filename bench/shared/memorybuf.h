// A stream buffer over bytes held elsewhere, without a copy, so benchmarks
// time the reading and not the copying of their input.
#pragma once

#include <cstddef>
#include <streambuf>

class TMemoryBuf : public std::streambuf {
  public:
    TMemoryBuf(const char* data, size_t size) {
        char* begin = const_cast<char*>(data);
        setg(begin, begin, begin + size);
    }
};
