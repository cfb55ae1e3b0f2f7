#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>

#include "translator/libinterface.h"
#include "translator/objectlist.h"
#include "translator/result.h"

// A function entry that another entry needs.
class TLibInclude : public TListedObject {
  public:
    static TLibInclude* Create() { return Make<TLibInclude>(); }
    void DefineFields() override;

    const char* GetFunction() const { return FFunction.Get(); }
    // The included function is also called on its own in its unit.
    bool IsIndependent() const { return FIndependent; }

  private:
    TOwnedString FFunction;
    bool FIndependent = false;
};

// One function or device type of the library.
class TLibraryItem : public TListedObject {
  public:
    static TLibraryItem* Create() { return Make<TLibraryItem>(); }
    void DefineFields() override;
    bool Validate() override;

    const char* GetName() const { return FName.Get(); }
    const char* GetInterfaceFile() const { return FInterface.Get(); }
    const TObjectList<TLibInclude>& Includes() const { return FIncludes; }

    // nullptr until loaded, and for good when the file was missing or refused.
    TLibInterface* GetInterface() const { return FLibInterface.get(); }
    // Reads folder + INTERFACE; the entry keeps the interface only when the
    // whole file maps. Failure says which file and why (the translator goes
    // on without the interface).
    TResult LoadInterface(const std::string& folder);

    bool IsUsed() const { return FUsed; }
    bool IsWritten() const { return FWritten; }
    void SetWritten(bool written) { FWritten = written; }

  private:
    friend class TLibrary;
    TOwnedString FName;
    TOwnedString FInterface;
    TObjectList<TLibInclude> FIncludes;
    std::unique_ptr<TLibInterface> FLibInterface;
    bool FUsed = false;
    bool FWritten = false;
};

enum class TLibList { Functions, Devices };

// The block library description, library.20.xml.
class TLibrary : public TXMLParent {
  public:
    static TLibrary* Create() { return Make<TLibrary>(); }
    void DefineFields() override;
    // Never refuses; indexes the entries by name.
    bool Validate() override;

    // Reads the description at path. Fails when the file does not open or
    // map, or when INCLUDEs form a cycle.
    static TResult Load(const std::string& path, std::unique_ptr<TLibrary>& library);
    // Maps an element tree already read; folder is where interface files lie.
    static TResult FromElement(const TXMLElement* root, const std::string& folder,
                               std::unique_ptr<TLibrary>& library);

    const std::string& GetFolder() const { return FFolder; }
    void SetFolder(std::string folder) { FFolder = std::move(folder); }
    const TObjectList<TLibraryItem>& Items() const { return FItems; }
    const TObjectList<TLibraryItem>& Devices() const { return FDevices; }
    const TObjectList<TLibraryItem>& List(TLibList which) const {
        return which == TLibList::Functions ? FItems : FDevices;
    }

    // The first entry of that NAME in the list; nullptr for none or nullptr.
    TLibraryItem* FindEntry(const char* name, TLibList which) const;
    TLibraryItem* FindEntry(std::string_view name, TLibList which) const;
    // The interface of a function entry, nullptr when absent or not loaded.
    TLibInterface* FunctionInterface(const char* name) const;

    // Marks the entry and every function entry it includes, at any depth.
    void MarkUsed(TLibraryItem* entry);
    // Loads the interfaces of the used entries and frees the others.
    void LoadInterfaces(TLibList which);
    // Fails naming the first INCLUDE cycle among the function entries.
    TResult CheckIncludeCycles() const;

    void ClearWritten();
    // Copies the implementation texts of the entry and of what it includes
    // (includes first), each once between two ClearWritten. With a unit
    // name, only entries of that unit copy their own text.
    void WriteImplementation(const char* name, const char* unit, std::ostream& out);
    void ClearCalled();
    // The independent calls of the functions that name includes, at any depth.
    void WriteIndependentCalls(const char* name, std::ostream& out, const char* unit);

  private:
    void Reindex();
    // Visits the includes of the named function entry depth first: onInclude
    // for each include that names an entry, before that entry's own
    // includes; onDone for each entry once its includes are done. An entry
    // reached twice is walked once.
    void WalkIncludes(const char* name,
                      const std::function<void(const TLibInclude&, TLibraryItem&)>& onInclude,
                      const std::function<void(TLibraryItem&)>& onDone);
    bool WriteImplementationText(TLibraryItem* entry, std::ostream& out);

    TObjectList<TLibraryItem> FItems;
    TObjectList<TLibraryItem> FDevices;
    std::string FFolder;
    std::unordered_map<std::string_view, TLibraryItem*> FItemIndex;
    std::unordered_map<std::string_view, TLibraryItem*> FDeviceIndex;
};

// The blank argument of a declaration in a call: "0" for an input,
// "&" and the blank name of its type for an output.
void WriteBlankArgument(std::ostream& out, const TLibraryPar& declaration);
