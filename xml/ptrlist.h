// Singly linked list of untyped items; an item added with a free function
// belongs to the list and is freed when its node goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

class TXMLParent;
class TPtrList;

// Destroys and frees one item.
using TFreeProc = void (*)(void* item);
// Makes a new mapped object whose field table is already defined.
using TCreateProc = TXMLParent* (*)();

class TListNode final {
  public:
    TListNode(void* item, TFreeProc freeItem) : FItem(item), FFreeItem(freeItem) {}
    ~TListNode();
    TListNode(const TListNode&) = delete;
    TListNode& operator=(const TListNode&) = delete;
    static void* operator new(size_t size);
    static void operator delete(void* node, size_t size);

    // New node behind tail (taking over tail's successor), or the list's
    // first node when the list has none.
    static TListNode* AppendAfter(TPtrList* list, TListNode* tail, void* item, TFreeProc freeItem);
    // New node whose successor is node.
    static TListNode* LinkBefore(TListNode* node, void* item, TFreeProc freeItem);
    // Node `position` steps after start; nullptr when position is negative,
    // not below count, or the chain ends first.
    static TListNode* Find(TListNode* start, int32_t position, int32_t count);
    // A node built in memory that someone else owns (a document read in one
    // block): deleting it from a list frees its item but not its memory.
    static TListNode* Place(void* memory, void* item, TFreeProc freeItem) {
        auto* node = ::new (memory) TListNode(item, freeItem);
        node->FPlaced = true;
        return node;
    }
    // Frees the item when owned, then the node's memory unless placed.
    static void Destroy(TListNode* node);

    void* GetItem() const { return FItem; }
    TListNode* GetNext() const { return FNext; }
    // Destroys the successor (its item is freed when owned); nothing when none.
    void DeleteNext();
    // Destroys this node and returns its former successor.
    TListNode* DeleteAndNext();
    // Exchanges this node with its successor; false when there is none.
    bool SwapWithNext(TListNode* predecessor, TPtrList* list, TListNode** tail);
    bool IsPlaced() const { return FPlaced; }

  private:
    friend class TPtrList;
    TListNode* FNext = nullptr;
    void* FItem;
    TFreeProc FFreeItem;
    bool FPlaced = false;
};

class TPtrList {
  public:
    TPtrList() = default;
    ~TPtrList() {
        if (FFirst) Clear();
    }
    TPtrList(const TPtrList&) = delete;
    TPtrList& operator=(const TPtrList&) = delete;

    void Clear();
    int32_t GetCount() const { return FCount; }
    // nullptr outside 0 .. Count-1. Ascending walks cost one step per call.
    TListNode* GetNode(int32_t index) const;
    // The item at index, nullptr outside the list.
    void* GetItem(int32_t index) const;
    template <class T>
    T* ItemAs(int32_t index) const {
        return static_cast<T*>(GetItem(index));
    }

    // nullptr (and no change) for a nullptr item.
    TListNode* Add(void* item, TFreeProc freeItem = nullptr);
    TListNode* AddFirst(void* item, TFreeProc freeItem = nullptr);
    // Appends a node not yet in any list (one made by TListNode::Place);
    // nullptr (and no change) for a nullptr node or one without item.
    TListNode* AddNode(TListNode* node) {
        if (!node || !node->FItem) return nullptr;
        node->FNext = nullptr;
        if (FLast)
            FLast->FNext = node;
        else
            FFirst = node;
        FLast = node;
        ++FCount;
        DropCursor();
        return node;
    }
    // The first node, without moving the cursor; nullptr when empty.
    TListNode* GetFirst() const { return FFirst; }
    // Deletes the first node carrying item; nothing when absent.
    void Remove(const void* item);
    // Nothing for an index outside the list.
    void Delete(int32_t index);
    void DeleteLast();
    // -1 when absent.
    int32_t IndexOf(const void* item) const;
    // false for an index that has no successor.
    bool SwapWithNext(int32_t index);
    // Moves the item by distance places, stopping quietly at either end.
    void Move(int32_t index, int32_t distance);
    // Replaces the contents by other's items, borrowed. Assigning a list to
    // itself changes nothing.
    void Assign(const TPtrList& other);
    // Puts other's items, borrowed and in their order, in front. A list added
    // to itself ends up holding its items twice.
    void AddListFirst(const TPtrList& other);

  private:
    friend class TListNode;
    void DropCursor() const {
        FCursorIndex = -2;
        FCursorNode = nullptr;
    }

    TListNode* FFirst = nullptr;
    TListNode* FLast = nullptr;
    int32_t FCount = 0;
    mutable int32_t FCursorIndex = -2;
    mutable TListNode* FCursorNode = nullptr;
};
