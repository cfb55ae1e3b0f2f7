/*
 * Writes a block's description as text, works out where that description lies, and removes it or
 * checks for it when the block's folder goes or is to be made. WriteBlockDescriptor first refuses
 * an unstorable name and only then streams the text into an atomic file. RemoveBlockDescription
 * and NewBlockFolderRefusal both get the path from BlockDescriptionPath, so they look at the same
 * file. A folder has to be gone before its description may be removed, which fixes the order in
 * DeleteBlockFolder.
 */
#include "model/descriptor.h"

#include <sys/stat.h>

#include <cerrno>

#include "base/pathparts.h"
#include "model/fileutils.h"
#include "model/lexer.h"
#include "model/mylist.h"
#include "model/pars.h"
#include "model/terminal.h"
#include "model/valuetext.h"
#include "xml/atomicfile.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

namespace {

// Any level other than blDevice gives the PROJECT word.
const char* LevelWord(TBlockLevel level) {
    return level == blDevice ? "DEVICE" : "PROJECT";
}

}  // namespace

void WriteBlockDescriptorText(const TBlockDescriptor& block, const std::string& descriptionPath,
                              std::ostream& out) {
    std::string folder, blockName;
    SplitFileName(block.BlockFile, folder, blockName);
    // A folder's block lies in the folder named like it, which the copy
    // of a library item recreates.
    std::string fileName = blockName;
    // The name comes from the description's path, not from the block file: for a description
    // "lib/Pump.alg", own is "Pump" and the entry becomes "Pump\Pump.ab".
    if (IsFolderBlockFile(block.BlockFile)) {
        std::string descriptionFolder, descriptionName;
        SplitFileName(descriptionPath, descriptionFolder, descriptionName);
        std::string own = StripExtension(descriptionName);
        fileName = own + "\\" + own + ".ab";
    }
    // The description keeps the name in the code page; the save refuses a
    // name the code page cannot hold before it gets here.
    WriteKeyValue(Keyword("FILE"), ShownPath(fileName), out, true);
    WriteKeyValue(Keyword("CAPTION"), block.Caption, out, true);
    WriteKeyValue(Keyword("COMMENT"), block.Comment, out, true);
    WriteKeyValue(Keyword("FUNCTION"), block.FunctionName, out, true);
    WriteKeyValue(Keyword("LEVEL"), Keyword(LevelWord(block.Level)), out, false);
    WriteKeyValue(Keyword("UNDER", "LEVEL"), Keyword(LevelWord(block.UnderLevel)), out, false);
    WriteKeyValue(Keyword("CONTAINER"), GetBoolText(block.Container), out, false);
    WriteKeyValue(Keyword("MODEL"), GetBoolText(block.Model), out, false);
    WriteKeyValue(Keyword("LIST"), GetBoolText(block.HasLists), out, false);
    for (const TPars* par = block.Pars; par; par = ChainNext(par))
        WriteParameterDescription(*par, out);
    for (const TMyList* array = block.Arrays; array; array = ChainNext(array))
        array->WriteDescription(out);
    // Terminals are numbered from 0 in chain order.
    int32_t index = 0;
    for (const TTerminal* terminal = block.Terminals; terminal; terminal = ChainNext(terminal))
        terminal->WriteDescription(out, index++);
}

// Tests only the last part of the path, but with its extension, and returns that whole part rather
// than the offending character.
std::string UnstorableDescriptionName(const std::string& descriptionPath) {
    std::string name = GetFileNamePart(descriptionPath);
    return FirstForeignCharacter(name).empty() ? std::string() : name;
}

bool WriteBlockDescriptor(const TBlockDescriptor& block, const std::string& descriptionPath,
                          std::string* error) {
    std::string name = UnstorableDescriptionName(descriptionPath);
    if (!name.empty()) {
        if (error)
            *error = I18N.Translate("The code page cannot hold a character of the name") + "\n" +
                     ShownPath(name);
        return false;
    }
    TAtomicFile file(descriptionPath, TFileMode::Text);
    if (file.Open()) WriteBlockDescriptorText(block, descriptionPath, file.Stream());
    // Commit is called even when Open failed, so the result and the error text both rest on it
    // alone.
    bool written = file.Commit();
    if (!written && error) *error = file.Error();
    return written;
}

// For "lib/Pump/Pump.ab" and the extension "alg", the folder is "lib/Pump", its parent "lib" and
// the result "lib/Pump.alg". Without a parent, as in "Pump/Pump.ab", it is "./Pump.alg". The
// extension is translated, so the path depends on the language in use.
std::string BlockDescriptionPath(const std::string& blockFile) {
    std::string description = ChangeExtension(blockFile, "." + TextToPath(I18N.Translate("alg")));
    if (!IsFolderBlockFile(blockFile)) return description;
    std::string folder, name, ignored;
    SplitFileName(blockFile, folder, ignored);
    std::string parent;
    SplitFileName(folder, parent, ignored);
    SplitFileName(description, ignored, name);
    return (parent.empty() ? std::string(".") : parent) + "/" + name;
}

bool RemoveBlockDescription(const std::string& blockFile) {
    std::string folder, name;
    SplitFileName(blockFile, folder, name);
    struct stat status {};
    // Only ENOENT proves that the folder is gone; any other lstat failure, such as denied access,
    // leaves the description alone.
    if (::lstat(folder.c_str(), &status) == 0 || errno != ENOENT) return false;
    std::string description = BlockDescriptionPath(blockFile);
    // A description that is already absent counts as success, so a repeated call still returns
    // true.
    if (::lstat(description.c_str(), &status) != 0) return errno == ENOENT;
    return S_ISREG(status.st_mode) && ::unlink(description.c_str()) == 0;
}

bool DeleteBlockFolder(const std::string& blockFile) {
    std::string folder, name;
    SplitFileName(blockFile, folder, name);
    // No result is taken here: RemoveBlockDescription looks at the disk itself and returns false
    // if the folder is still there.
    DeleteFolderTree(folder);
    return RemoveBlockDescription(blockFile);
}

std::string NewBlockFolderRefusal(const std::string& folder, const std::string& blockFile) {
    // The folder is tested first, so it is the one named when both are in the way.
    for (const std::string& path : {folder, BlockDescriptionPath(blockFile)}) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0 || errno != ENOENT)
            return ShownPath(GetFileNamePart(path)) + " " + I18N.Translate("already exists");
    }
    return std::string();
}
