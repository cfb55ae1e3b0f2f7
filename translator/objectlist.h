#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "xml/xmlparent.h"

// The mapping reads list items into a TPtrList; the translator keeps them in
// a vector so the passes can index, walk and drop items in one sweep. An
// object read into a list is adopted by the vector when its holder is
// validated; until then the list owns it and frees it if the read fails.
class TListedObject : public TXMLParent {
  public:
    template <class T>
    static void FreeUnadopted(void* item) {
        auto* object = static_cast<T*>(static_cast<TXMLParent*>(item));
        if (!object->FAdopted) delete object;
    }

  private:
    template <class T>
    friend class TObjectList;
    bool FAdopted = false;
};

template <class T>
class TObjectList {
  public:
    using TItems = std::vector<std::unique_ptr<T>>;

    // The field row that reads elements of this list.
    TXMLFieldDesc Field(const char* name, char shortName) {
        return FieldObjectList(name, shortName, &FRead, &XMLCreateProc<T>,
                               &TListedObject::FreeUnadopted<T>);
    }

    // Takes the items read so far. The holder's Validate calls it; every
    // accessor does too, so a holder without Validate still sees its items.
    void Adopt() const {
        if (FRead.GetCount() == 0) return;
        FItems.reserve(FItems.size() + static_cast<std::size_t>(FRead.GetCount()));
        for (TListNode* node = FRead.GetNode(0); node; node = node->GetNext()) {
            T* object = ObjectOf<T>(node);
            object->FAdopted = true;
            FItems.emplace_back(object);
        }
        FRead.Clear();
    }

    int32_t GetCount() const {
        Adopt();
        return static_cast<int32_t>(FItems.size());
    }
    bool IsEmpty() const { return GetCount() == 0; }
    // nullptr outside the list.
    T* At(int32_t index) const {
        if (index < 0 || index >= GetCount()) return nullptr;
        return FItems[static_cast<std::size_t>(index)].get();
    }
    // The first item the predicate accepts, nullptr when none.
    template <class Pred>
    T* FindFirst(Pred pred) const {
        Adopt();
        for (const auto& item : FItems)
            if (pred(item.get())) return item.get();
        return nullptr;
    }
    // Frees every item the predicate accepts, keeping the order of the rest.
    template <class Pred>
    void RemoveIf(Pred pred) {
        Adopt();
        std::erase_if(FItems, [&](const std::unique_ptr<T>& item) { return pred(item.get()); });
    }
    void Clear() {
        Adopt();
        FItems.clear();
    }

    typename TItems::const_iterator begin() const {
        Adopt();
        return FItems.begin();
    }
    // Both ends adopt, so they see the same storage in whichever order a
    // caller takes them.
    typename TItems::const_iterator end() const {
        Adopt();
        return FItems.end();
    }

  private:
    // Filled by the reader behind const accessors' backs until adopted.
    mutable TPtrList FRead;
    mutable TItems FItems;
};
