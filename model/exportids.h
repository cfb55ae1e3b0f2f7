// The identities of the objects of one export: numbers from 1 in the order
// in which the writer first asks for them, so that "P" and "B" references
// and "I" elements of one file agree, and two runs over the same project
// write the same file.
#pragma once

#include <cstdint>
#include <unordered_map>

class TExportIds {
  public:
    // The object's number in this export; an object not seen before takes
    // the next one.
    uint32_t IdOf(const void* object);
    // Whether the object already has a number.
    bool Has(const void* object) const { return FIds.count(object) != 0; }

  private:
    std::unordered_map<const void*, uint32_t> FIds;
    uint32_t FLast = 0;
};
