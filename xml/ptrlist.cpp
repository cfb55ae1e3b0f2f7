/*
 * Keeps untyped items in a singly linked chain whose nodes take their memory from the block pool.
 * List methods find the predecessor by walking from the front, and the node methods relink or
 * destroy. First node, last node and count must then agree again, which is mostly the list
 * methods' part. A remembered cursor makes lookups in ascending order cheap, and changes to the
 * chain drop it because it could name a shifted or destroyed node.
 */
#include "xml/ptrlist.h"

#include <vector>

#include "xml/blockpool.h"

void* TListNode::operator new(size_t size) {
    return TakePoolBlock(size);
}

// The pool needs the size again, because a block carries no size of its own here.
void TListNode::operator delete(void* node, size_t size) {
    GivePoolBlock(node, size);
}

TListNode::~TListNode() {
    if (FFreeItem) FFreeItem(FItem);
}

// Neither the last node nor the count of the list is updated, so the caller has to do both.
TListNode* TListNode::AppendAfter(TPtrList* list, TListNode* tail, void* item, TFreeProc freeItem) {
    TListNode* node = new TListNode(item, freeItem);
    // Without a tail the node goes to the front, and linking it to the old first node keeps an
    // existing chain reachable.
    if (!list->FFirst || !tail) {
        node->FNext = list->FFirst;
        list->FFirst = node;
    } else {
        node->FNext = tail->FNext;
        tail->FNext = node;
    }
    return node;
}

TListNode* TListNode::LinkBefore(TListNode* node, void* item, TFreeProc freeItem) {
    TListNode* fresh = new TListNode(item, freeItem);
    fresh->FNext = node;
    return fresh;
}

void TListNode::Destroy(TListNode* node) {
    if (!node) return;
    // A placed node lies inside memory that the pool never gave out, so only its destructor runs
    // and its size is reported to the arena.
    if (node->FPlaced) {
        node->~TListNode();
        TBlockArena::Retire(node, sizeof(TListNode));
    } else {
        delete node;
    }
}

TListNode* TListNode::Find(TListNode* start, int32_t position, int32_t count) {
    if (position < 0 || position >= count) return nullptr;
    TListNode* node = start;
    for (int32_t i = 0; i < position && node; ++i) node = node->FNext;
    return node;
}

void TListNode::DeleteNext() {
    TListNode* next = FNext;
    if (!next) return;
    // Unlinked before it is destroyed, so the chain never leads to a dead node. The list's last
    // node is left for the caller to correct.
    FNext = next->FNext;
    Destroy(next);
}

TListNode* TListNode::DeleteAndNext() {
    // Read first, because the node's fields are gone after Destroy.
    TListNode* next = FNext;
    Destroy(this);
    return next;
}

// With P, A, B, C in the chain, swapping A gives P, B, A, C. Only links change, so pointers to
// nodes keep their items.
bool TListNode::SwapWithNext(TListNode* predecessor, TPtrList* list, TListNode** tail) {
    TListNode* next = FNext;
    if (!next) return false;
    FNext = next->FNext;
    next->FNext = this;
    if (predecessor)
        predecessor->FNext = next;
    else
        list->FFirst = next;
    // This node has become the last one, so the caller's tail must follow it.
    if (!FNext && tail) *tail = this;
    return true;
}

void TPtrList::Clear() {
    TListNode* node = FFirst;
    // The list is already empty when the first free function runs, so one that looks at the list
    // finds no half-destroyed chain.
    FFirst = FLast = nullptr;
    FCount = 0;
    DropCursor();
    while (node) node = node->DeleteAndNext();
}

TListNode* TPtrList::GetNode(int32_t index) const {
    if (index < 0 || index >= FCount) {
        DropCursor();
        return nullptr;
    }
    TListNode* node;
    // After a lookup of 4, asking for 4 again costs nothing and 5 costs one step, while 3 walks
    // from the front.
    if (index == FCursorIndex && FCursorNode)
        node = FCursorNode;
    else if (index == FCursorIndex + 1 && FCursorNode)
        node = FCursorNode->FNext;
    else
        node = TListNode::Find(FFirst, index, FCount);
    // Even this const lookup writes the cursor, so threads reading one list at the same time need
    // a lock.
    FCursorIndex = index;
    FCursorNode = node;
    return node;
}

void* TPtrList::GetItem(int32_t index) const {
    TListNode* node = GetNode(index);
    return node ? node->FItem : nullptr;
}

TListNode* TPtrList::Add(void* item, TFreeProc freeItem) {
    if (!item) return nullptr;
    return AddNode(new TListNode(item, freeItem));
}

TListNode* TPtrList::AddFirst(void* item, TFreeProc freeItem) {
    if (!item) return nullptr;
    TListNode* node = TListNode::LinkBefore(FFirst, item, freeItem);
    FFirst = node;
    if (!FLast) FLast = node;
    ++FCount;
    DropCursor();
    return node;
}

void TPtrList::Remove(const void* item) {
    int32_t index = IndexOf(item);
    if (index >= 0) Delete(index);
}

void TPtrList::Delete(int32_t index) {
    if (index < 0 || index >= FCount) return;
    DropCursor();
    if (index == 0) {
        FFirst = FFirst->DeleteAndNext();
        if (!FFirst) FLast = nullptr;
    } else {
        // A node does not know its predecessor, so deleting anywhere but at the front costs a
        // walk.
        TListNode* before = TListNode::Find(FFirst, index - 1, FCount);
        before->DeleteNext();
        if (!before->FNext) FLast = before;
    }
    --FCount;
}

void TPtrList::DeleteLast() {
    if (FCount > 0) Delete(FCount - 1);
}

int32_t TPtrList::IndexOf(const void* item) const {
    int32_t index = 0;
    for (TListNode* node = FFirst; node; node = node->FNext, ++index)
        if (node->FItem == item) return index;
    return -1;
}

bool TPtrList::SwapWithNext(int32_t index) {
    // The last index has no successor, and with a count of 0 this turns every index away.
    if (index < 0 || index >= FCount - 1) return false;
    TListNode* before = index > 0 ? TListNode::Find(FFirst, index - 1, FCount) : nullptr;
    TListNode* node = before ? before->FNext : FFirst;
    DropCursor();
    return node->SwapWithNext(before, this, &FLast);
}

void TPtrList::Move(int32_t index, int32_t distance) {
    // Each step is bounded by the list length, so a huge distance stops early.
    int64_t steps = distance < 0 ? -static_cast<int64_t>(distance) : distance;
    // Moving index 3 by -2 swaps the pairs at 2 and then 1, leaving the item at 1. The 64-bit
    // arithmetic keeps the lowest distance and index + k from overflowing.
    for (int64_t k = 0; k < steps; ++k) {
        int64_t at = distance > 0 ? index + k : index - k - 1;
        if (at < 0 || at >= FCount || !SwapWithNext(static_cast<int32_t>(at))) break;
    }
}

void TPtrList::Assign(const TPtrList& other) {
    if (&other == this) return;
    Clear();
    // Without a free function the items stay the property of their present owner, which must
    // outlive their use here.
    for (TListNode* node = other.FFirst; node; node = node->FNext) Add(node->FItem, nullptr);
}

void TPtrList::AddListFirst(const TPtrList& other) {
    // Taken in one pass before any change, so the list may be its own source.
    std::vector<void*> items;
    items.reserve(other.FCount);
    for (TListNode* node = other.FFirst; node; node = node->FNext) items.push_back(node->FItem);
    // Runs backwards because each item lands in front: putting C, D before A adds D, then C,
    // giving C, D, A.
    for (auto it = items.rbegin(); it != items.rend(); ++it) AddFirst(*it, nullptr);
}
