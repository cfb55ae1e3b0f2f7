// Turns file paths into paths relative to a current folder and back, so
// that a project folder moves as a whole: a block stores its children's
// files relative to its own folder. Both "\" and "/" separate components on
// input; results are joined with the manager's separator. An absolute
// path's first component is the drive ("" for a root path) and is never
// removed. Aliases in paths are replaced by their values first; the tables
// come only from a stored manager, so in the editor there are none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xml/xmlparent.h"

class TLocMan : public TXMLParent {
  public:
    // Separator "/", case-dependent, the process's current folder.
    static TLocMan* Create() { return Make<TLocMan>(); }
    static void Free(TLocMan* manager) { delete manager; }
    TLocMan();
    void DefineFields() override;

    void SetCaseDependent(bool caseDependent) { FCaseDep = caseDependent; }
    bool GetCaseDependent() const { return FCaseDep; }
    void SetSeparator(char separator) { FSeparator = separator; }
    char GetSeparator() const { return FSeparator; }
    // THash tables of alias names and values; only the first is used.
    TPtrList& GetPaths() { return FPaths; }

    // Every name of the first alias table, in order, replaced by its value.
    std::string ExpandAliases(std::string_view path) const;
    // The folder (aliases expanded) becomes the current one, made absolute
    // against the process's current folder, which stays as it is. false
    // (nothing changed) when it is no existing folder.
    bool ChangeFolder(std::string_view path);
    // The current folder becomes the process's current folder.
    void UpdateFolder();
    const std::string& GetFolder() const { return FFolder; }
    // Made relative to the current folder (toRelative) or a relative path
    // resolved against it. A path with nothing in common with the folder
    // comes back whole; one that does not start with "." or ".." is not
    // resolved.
    std::string Convert(std::string_view path, bool toRelative) const;

  private:
    char FSeparator = '/';
    TPtrList FPaths;
    bool FCaseDep = true;
    std::string FFolder;
};

// The components of a path cut at every "\" and "/"; a trailing separator
// adds no empty last component (unless the path is nothing else).
std::vector<std::string> SplitPathComponents(std::string_view path);
// What TLocMan::Convert does, against any folder: components compare
// exactly when caseDependent, else upper-cased by the code page.
std::string ConvertPath(std::string_view path, std::string_view folder, bool toRelative,
                        char separator, bool caseDependent);
