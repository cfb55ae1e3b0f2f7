// The base of every project object that lives in a list of its owner, and
// the plain functions that treat a chain of such objects (linked through
// Next, given by its first object) as a list addressed by index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TOneDirect {
  public:
    // PID 0, empty texts, no owner, no successor, its own prototype.
    TOneDirect() = default;
    // Does not unlink: only objects already out of their chain are destroyed.
    virtual ~TOneDirect() = default;
    TOneDirect(const TOneDirect&) = delete;
    TOneDirect& operator=(const TOneDirect&) = delete;

    int32_t GetPID() const { return FPID; }
    void SetPID(int32_t pid) { FPID = pid; }
    const std::string& GetCaption() const { return FCaption; }
    void SetCaption(std::string_view caption) { FCaption = caption; }
    const std::string& GetComment() const { return FComment; }
    void SetComment(std::string_view comment) { FComment = comment; }
    TOneDirect* GetOwner() const { return FOwner; }
    void SetOwner(TOneDirect* owner) { FOwner = owner; }
    TOneDirect* GetNext() const { return FNext; }
    void SetNext(TOneDirect* next) { FNext = next; }
    TOneDirect* GetPrototypeObj() const { return FPrototypeObj; }
    void SetPrototypeObj(TOneDirect* prototype) { FPrototypeObj = prototype; }

    // Takes the caption and comment, and remembers source as the prototype.
    // Derived copies call it last.
    void CopyFrom(const TOneDirect& source);

  private:
    int32_t FPID = 0;
    std::string FCaption;
    std::string FComment;
    TOneDirect* FOwner = nullptr;
    TOneDirect* FNext = nullptr;
    TOneDirect* FPrototypeObj = this;
};

// Caption, " - ", Comment: how trees and messages name an object.
std::string FormatCaptionComment(const TOneDirect& object);

// Chains are walked from their head every time: they have no count and no
// back links. Objects are compared by identity, never by caption or PID.

// nullptr for a negative index or one not below the count.
TOneDirect* ChainItemAt(const TOneDirect* head, int32_t index);
int32_t ChainCount(const TOneDirect* head);
// -1 when the object is not in the chain.
int32_t ChainIndexOf(const TOneDirect* head, const TOneDirect* object);
bool ChainContains(const TOneDirect* head, const TOneDirect* object);
// Whether the chain holds the object's prototype.
bool ChainContainsPrototype(const TOneDirect* head, const TOneDirect* object);

// The operations that change a chain take its head variable. Each returns
// false, and changes and frees nothing, when its object or index is not
// one it can act on.

// Unlinks the object and frees it.
bool ChainRemoveObject(TOneDirect* object, TOneDirect*& head);
// Exchanges the object at index with its predecessor.
bool ChainMoveUpAt(int32_t index, TOneDirect*& head);
// Exchanges the object at index with its successor.
bool ChainMoveDownAt(int32_t index, TOneDirect*& head);
// Appends object (not yet in a chain) behind the last one; the chain's
// first object when the head is empty.
void ChainAppend(TOneDirect* object, TOneDirect*& head);

// Typed forms for the holders' head variables (every chain holds one kind).
template <class T>
T* ChainItemAt(T* head, int32_t index) {
    return static_cast<T*>(ChainItemAt(static_cast<const TOneDirect*>(head), index));
}
template <class T>
bool ChainRemove(TOneDirect* object, T*& head) {
    TOneDirect* first = head;
    bool removed = ChainRemoveObject(object, first);
    head = static_cast<T*>(first);
    return removed;
}
template <class T>
bool ChainMoveUp(int32_t index, T*& head) {
    TOneDirect* first = head;
    bool moved = ChainMoveUpAt(index, first);
    head = static_cast<T*>(first);
    return moved;
}
template <class T>
bool ChainMoveDown(int32_t index, T*& head) {
    TOneDirect* first = head;
    bool moved = ChainMoveDownAt(index, first);
    head = static_cast<T*>(first);
    return moved;
}
template <class T>
void ChainAppendTo(T* object, T*& head) {
    TOneDirect* first = head;
    ChainAppend(object, first);
    head = static_cast<T*>(first);
}
// Frees every object of the chain and empties the head.
template <class T>
void ChainClear(T*& head) {
    TOneDirect* object = head;
    head = nullptr;
    while (object) {
        TOneDirect* next = object->GetNext();
        object->SetNext(nullptr);
        delete object;
        object = next;
    }
}
// The object following object in its chain, typed like it.
template <class T>
T* ChainNext(const T* object) {
    return static_cast<T*>(object->GetNext());
}
