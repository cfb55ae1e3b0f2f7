// Objects mapped to compact XML through a field table: one row per stored
// member with its full element name, a one-character short name and a kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "xml/ptrlist.h"
#include "xml/textmode.h"
#include "xml/textutils.h"

class TXMLElement;

enum TXMLFieldKind : int32_t {
    fkBool = 0,
    fkObjectList = 1,
    fkFloat = 2,
    fkInt = 3,
    fkString = 4,
    fkHex = 5,
    fkStringList = 6,
};

// One row of a field table. The member types by kind: fkBool bool,
// fkObjectList TPtrList of TXMLParent objects, fkFloat float, fkInt int32_t,
// fkString TOwnedString, fkHex int32_t or uint32_t, fkStringList TPtrList of
// owned char buffers. The Field... functions below build rows whose member
// type is checked by the compiler.
struct TXMLFieldDesc {
    char Name[20];   // full element name, up to 19 characters
    char ShortName;  // '?' writes and matches the full name instead
    TXMLFieldKind Kind;
    void* Target;
    TCreateProc CreateItem;  // fkObjectList
    TFreeProc FreeItem;      // fkObjectList, fkStringList
    bool Stored;
};

// A row of an object's table as the object sees it: the class's row with the
// object's own target. Equal to nullptr when no row matched.
class TXMLField {
  public:
    TXMLField() = default;
    explicit TXMLField(const TXMLFieldDesc& row) : FRow(row), FFound(true) {}

    // nullptr when no row matched.
    const TXMLFieldDesc* operator->() const { return FFound ? &FRow : nullptr; }
    const TXMLFieldDesc& operator*() const { return FRow; }
    explicit operator bool() const { return FFound; }
    friend bool operator==(const TXMLField& field, std::nullptr_t) { return !field.FFound; }

  private:
    TXMLFieldDesc FRow{};
    bool FFound = false;
};

// The constant part of a field table, shared by every object of a class that
// lays its members out alike.
struct TXMLFieldTable;

class TXMLParent {
  public:
    TXMLParent() = default;
    virtual ~TXMLParent();
    // The table points into the object itself.
    TXMLParent(const TXMLParent&) = delete;
    TXMLParent& operator=(const TXMLParent&) = delete;
    // Reading a project makes these by the ten thousand: they come from the
    // small-block pool instead of one malloc each.
    static void* operator new(size_t size);
    static void operator delete(void* object, size_t size);

    // Builds the class's table (RegisterFields).
    virtual void DefineFields() = 0;
    // Called once after the object was read; its result is the read's result.
    virtual bool Validate() { return true; }
    // Called when writing of the object's fields starts.
    virtual void BeforeWrite() {}
    virtual bool Check() { return true; }

    // Makes n rows the object's table, each marked Stored; returns n. Objects
    // made by Make whose rows all point into themselves share one copy of
    // the rows per class and layout; any other keeps its own.
    int32_t RegisterFields(const TXMLFieldDesc* rows, int32_t n);
    template <size_t N>
    int32_t RegisterFields(const TXMLFieldDesc (&rows)[N]) {
        return RegisterFields(rows, static_cast<int32_t>(N));
    }

    // Fills the object from element's children. false for a flag that is not
    // TRUE, FALSE, 1 or 0, a list item that fails, or a false Validate;
    // members read before the failure keep their new values.
    bool ReadElement(const TXMLElement* element);
    // The first row matching an element name, with this object's target;
    // equal to nullptr when none.
    TXMLField FindField(const char* name) const;

    // The whole document: declaration, root "r", the fields. false when the
    // stream failed.
    bool WriteXml(std::ostream& out);
    // The object's rows only.
    bool WriteFields(std::ostream& out);
    // Replaces the file atomically with WriteXml's document. false (error
    // says why) when anything failed; the old file is then untouched.
    bool WriteFile(const std::string& path, TFileMode mode = TFileMode::Binary,
                   std::string* error = nullptr);

    // nullptr changes nothing; recursive also sets every object of every
    // object list, at every depth.
    void SetEncoding(const char* name, bool recursive);
    const char* GetEncoding() const { return FEncoding.Get(); }
    // The object whose list holds this one when it was read as a list item.
    TXMLParent* GetParent() const { return FParent; }
    void SetParent(TXMLParent* parent) { FParent = parent; }
    // A copy of the table with this object's targets.
    std::vector<TXMLFieldDesc> GetFields() const;

    // The class pattern: new object, then its field table.
    template <class T>
    static T* Make() {
        T* object = new T;
        static_cast<TXMLParent*>(object)->DefineFieldsWithin(object, sizeof(T));
        return object;
    }

  private:
    friend struct TXMLTableAccess;
    // DefineFields with the extent of the whole object known, so that rows
    // pointing into it can be shared with its class.
    void DefineFieldsWithin(const void* object, size_t size);
    bool ReadElementAt(const TXMLElement* element, int32_t depth);
    void DropTable();

    const TXMLFieldTable* FTable = nullptr;
    TXMLParent* FParent = nullptr;
    TOwnedString FEncoding;
};

// The create and free functions of a mapped class T (T::Create, T::Free) in
// the shape a field table and a list take.
template <class T>
TXMLParent* XMLCreateProc() {
    return T::Create();
}
template <class T>
void XMLFreeProc(void* item) {
    T::Free(static_cast<T*>(static_cast<TXMLParent*>(item)));
}

// Object lists carry their items as TXMLParent pointers.
template <class T>
TListNode* AddObject(TPtrList& list, T* object) {
    return list.Add(static_cast<TXMLParent*>(object), &XMLFreeProc<T>);
}
template <class T>
T* ObjectOf(const TListNode* node) {
    return node ? static_cast<T*>(static_cast<TXMLParent*>(node->GetItem())) : nullptr;
}
template <class T>
T* ObjectAt(const TPtrList& list, int32_t index) {
    return ObjectOf<T>(list.GetNode(index));
}

TXMLFieldDesc FieldBool(const char* name, char shortName, bool* member);
TXMLFieldDesc FieldFloat(const char* name, char shortName, float* member);
TXMLFieldDesc FieldInt(const char* name, char shortName, int32_t* member);
TXMLFieldDesc FieldString(const char* name, char shortName, TOwnedString* member);
TXMLFieldDesc FieldHex(const char* name, char shortName, int32_t* member);
TXMLFieldDesc FieldHex(const char* name, char shortName, uint32_t* member);
// Items are owned char buffers freed with FreeBuffer.
TXMLFieldDesc FieldStringList(const char* name, char shortName, TPtrList* member);
TXMLFieldDesc FieldObjectList(const char* name, char shortName, TPtrList* member,
                              TCreateProc createItem, TFreeProc freeItem);
// Items made by T::Create and freed by T::Free.
template <class T>
TXMLFieldDesc FieldObjectList(const char* name, char shortName, TPtrList* member) {
    return FieldObjectList(name, shortName, member, &XMLCreateProc<T>, &XMLFreeProc<T>);
}

// Writes text with "&", "<" and ">" escaped; nothing for nullptr.
void WriteEscaped(std::ostream& out, const char* text);

// The conversions of element texts, usable on their own.
// Like atol: leading blanks, a sign, digits; 0 without digits; clamped to
// the 32-bit range.
int32_t XMLTextToInt(const char* text);
// Like scanf "%x"; false (value untouched) when nothing scans; more than 32
// bits give ffffffff.
bool XMLTextToHex(const char* text, uint32_t* value);
// The first "," read as "."; like strtod in the C locale; 0 when the text does
// not begin with a number; beyond the float range gives infinity.
float XMLTextToFloat(const char* text);
// "TRUE"/"1" and "FALSE"/"0" in any case; false for anything else.
bool XMLTextToBool(const char* text, bool* value);
// 6 significant digits, the shorter of fixed and exponent form ("%g").
std::string XMLFloatText(float value);
