// Block entries that compute nothing, for driving the engine's reading and
// answering without the libraries.
#pragma once

#include "tools/sim/simengine.h"

class TNopEntries : public TBlockEntries {
  public:
    void* Entry(const TBlockKind& kind) override {
        return kind.State < 0 ? reinterpret_cast<void*>(&Two) : reinterpret_cast<void*>(&Three);
    }

  private:
    static void Two(void*, void*) {}
    static void Three(void*, void*, void*) {}
};
