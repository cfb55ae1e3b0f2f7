#pragma once

#include <cstddef>

// Process-wide keeper of raw memory blocks: whatever is still on its chain
// when the program ends is freed, first to last. The translator and the
// uniter put nothing on it; it stays so tools that share their code can.
class TMemoryMan {
  public:
    TMemoryMan() = default;
    ~TMemoryMan();
    TMemoryMan(const TMemoryMan&) = delete;
    TMemoryMan& operator=(const TMemoryMan&) = delete;

    // A zero-filled block of size bytes, owned by the chain; null when
    // size is 0.
    void* Alloc(std::size_t size);
    // Frees every block on the chain, first to last.
    void Clear();
    int GetCount() const { return FCount; }

  private:
    struct TBlock {
        TBlock* Next;
    };
    TBlock* FFirst = nullptr;
    TBlock* FLast = nullptr;
    int FCount = 0;
};

// The one tracker of the program.
TMemoryMan& MemoryMan();
