/*
 * Treats objects linked through their Next pointers as a list known only by its first object.
 * Every lookup walks from the head, so its cost grows with the position. The functions that change
 * a chain take the head by reference, because removing, moving or appending can put another object
 * first.
 */
#include "model/onedirect.h"

void TOneDirect::CopyFrom(const TOneDirect& source) {
    FCaption = source.FCaption;
    FComment = source.FComment;
    // The prototype is source itself, not the prototype of source. It is not owned, and PID, owner
    // and chain position are left as they were.
    FPrototypeObj = const_cast<TOneDirect*>(&source);
}

std::string FormatCaptionComment(const TOneDirect& object) {
    return object.GetCaption() + " - " + object.GetComment();
}

TOneDirect* ChainItemAt(const TOneDirect* head, int32_t index) {
    if (index < 0) return nullptr;
    const TOneDirect* object = head;
    while (object && index > 0) {
        object = object->GetNext();
        --index;
    }
    return const_cast<TOneDirect*>(object);
}

int32_t ChainCount(const TOneDirect* head) {
    int32_t count = 0;
    for (const TOneDirect* object = head; object; object = object->GetNext()) ++count;
    return count;
}

int32_t ChainIndexOf(const TOneDirect* head, const TOneDirect* object) {
    if (!object) return -1;
    int32_t index = 0;
    for (const TOneDirect* at = head; at; at = at->GetNext(), ++index)
        if (at == object) return index;
    return -1;
}

bool ChainContains(const TOneDirect* head, const TOneDirect* object) {
    return ChainIndexOf(head, object) >= 0;
}

bool ChainContainsPrototype(const TOneDirect* head, const TOneDirect* object) {
    return object && ChainContains(head, object->GetPrototypeObj());
}

bool ChainRemoveObject(TOneDirect* object, TOneDirect*& head) {
    if (!object) return false;
    TOneDirect* previous = nullptr;
    TOneDirect* at = head;
    while (at && at != object) {
        previous = at;
        at = at->GetNext();
    }
    // An object from another chain ends here, before any link is changed or anything is freed.
    if (!at) return false;
    if (previous)
        previous->SetNext(object->GetNext());
    else
        head = object->GetNext();
    object->SetNext(nullptr);
    delete object;
    return true;
}

bool ChainMoveUpAt(int32_t index, TOneDirect*& head) {
    if (index <= 0) return false;
    // Three links change, so the object two places ahead is needed. In A B C D, index 2 finds A, B
    // and C and leaves A C B D. At index 1 there is no such object and the head changes instead.
    TOneDirect* beforePrevious = index >= 2 ? ChainItemAt(head, index - 2) : nullptr;
    TOneDirect* previous = index >= 2 ? (beforePrevious ? beforePrevious->GetNext() : nullptr)
                                      : head;
    TOneDirect* moved = previous ? previous->GetNext() : nullptr;
    if (!moved) return false;
    if (beforePrevious)
        beforePrevious->SetNext(moved);
    else
        head = moved;
    // This reads the successor of moved, so it must come before the next line overwrites that
    // link.
    previous->SetNext(moved->GetNext());
    moved->SetNext(previous);
    return true;
}

bool ChainMoveDownAt(int32_t index, TOneDirect*& head) {
    if (index < 0) return false;
    // In A B C, index 1 finds A, B and C and leaves A C B. The last object has no successor and is
    // refused.
    TOneDirect* previous = index >= 1 ? ChainItemAt(head, index - 1) : nullptr;
    TOneDirect* moved = index >= 1 ? (previous ? previous->GetNext() : nullptr) : head;
    TOneDirect* successor = moved ? moved->GetNext() : nullptr;
    if (!successor) return false;
    if (previous)
        previous->SetNext(successor);
    else
        head = successor;
    moved->SetNext(successor->GetNext());
    successor->SetNext(moved);
    return true;
}

void ChainAppend(TOneDirect* object, TOneDirect*& head) {
    if (!object) return;
    if (!head) {
        head = object;
        return;
    }
    TOneDirect* last = head;
    while (last->GetNext()) last = last->GetNext();
    // The object's own Next is not touched, so it must be null beforehand, or whatever follows it
    // joins the chain too.
    last->SetNext(object);
}
