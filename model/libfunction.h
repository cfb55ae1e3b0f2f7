// A block library item: one ".alg" description with its parameter and
// array declarations, terminals and extra lists. The project description
// MAIN.alg is one too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/partype.h"

class TExtraList;
class TFuncPar;
class TMembuf;
class TTerminal;

class TLibFunction {
  public:
    // Caption the translation of NONAME; levels PROJECT; flags clear.
    TLibFunction();
    // Frees the declarations, terminals and extra lists.
    ~TLibFunction();
    TLibFunction(const TLibFunction&) = delete;
    TLibFunction& operator=(const TLibFunction&) = delete;

    // Function and Comment start as the file's name without extension, then
    // the description is read. A missing file reads as an empty one; false
    // when the file exists but cannot be read, or on a syntax error.
    bool LoadFromFile(const std::string& path);
    // The records of a description text (the path parts stay as they are).
    bool LoadFromText(std::string_view text);

    // Caption, " - ", Comment.
    std::string GetFullCaption() const;
    // The declaration after current; the first one for nullptr.
    TFuncPar* NextFuncPar(const TFuncPar* current) const;
    // 30 drawing units and 10 more per pin of the fuller side.
    int32_t GetBlockHeight() const;

    const std::string& GetCaption() const { return FCaption; }
    const std::string& GetComment() const { return FComment; }
    const std::string& GetFunction() const { return FFunction; }
    void SetFunction(std::string_view function) { FFunction = function; }
    // The block file, relative to the description's folder, as written.
    const std::string& GetFileName() const { return FFileName; }
    const std::string& GetDescrFileName() const { return FDescrFileName; }
    const std::string& GetPath() const { return FPath; }
    TBlockLevel GetLevel() const { return FLevel; }
    TBlockLevel GetUnderLevel() const { return FUnderLevel; }
    bool GetHasLists() const { return FHasLists; }
    bool GetContainer() const { return FContainer; }
    bool GetEditable() const { return FEditable; }
    bool GetModel() const { return FModel; }
    const std::string& GetHelp() const { return FHelp; }
    TFuncPar* GetFirstFuncPar() const { return FFirstPar; }
    TTerminal* GetTerminals() const { return FTerminals; }
    TExtraList* GetExtraLists() const { return FExtraLists; }
    bool GetCustom() const { return FCustom; }
    void SetCustom(bool custom) { FCustom = custom; }

  private:
    bool ReadRecords(TMembuf& buf);

    std::string FCaption;
    std::string FComment;
    std::string FFunction;
    std::string FFileName;
    std::string FDescrFileName;
    std::string FPath;
    TBlockLevel FLevel = blProject;
    TBlockLevel FUnderLevel = blProject;
    bool FHasLists = false;
    bool FContainer = false;
    bool FEditable = false;
    bool FModel = false;
    std::string FHelp;
    TFuncPar* FFirstPar = nullptr;
    TTerminal* FTerminals = nullptr;
    TExtraList* FExtraLists = nullptr;
    bool FCustom = false;
};
