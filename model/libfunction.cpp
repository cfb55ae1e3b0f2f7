/*
 * Loads a library item from its description and answers questions about its size and declarations.
 * LoadFromFile sets default names from the path before reading, LoadFromText goes straight to the
 * records, and both end in ReadRecords. That method stores simple values in fields and hands each
 * nested block to a new parameter, terminal or extra list. The object owns these three chains
 * until its destructor frees them, so pointers obtained from it must not outlive it.
 */
#include "model/libfunction.h"

#include <algorithm>

#include "model/extralist.h"
#include "model/fileutils.h"
#include "model/funcpar.h"
#include "model/lexer.h"
#include "model/membuf.h"
#include "model/terminal.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

namespace {

bool ReadLevelValue(TMembuf& buf, TBlockLevel& level) {
    bool device;
    // The level is assigned only after a successful read, so any other word leaves it as it was.
    if (!ReadEitherValue(buf, "PROJECT", "DEVICE", device)) return false;
    level = device ? blDevice : blProject;
    return true;
}

}  // namespace

TLibFunction::TLibFunction() : FCaption(I18N.Translate("NONAME")) {}

TLibFunction::~TLibFunction() {
    TFuncPar::FreeChain(FFirstPar);
    ChainClear(FTerminals);
    ChainClear(FExtraLists);
}

bool TLibFunction::LoadFromFile(const std::string& path) {
    FDescrFileName = path;
    std::string name;
    SplitFileName(path, FPath, name);
    // The description names the function when the file name cannot.
    FFunction = ShownPath(StripExtension(name));
    FComment = FFunction;
    TMembuf buf;
    // A missing description is an empty one; one that is there but cannot
    // be read is not, or a project would load without its lists.
    if (buf.LoadFromFile(path) == TMembuf::ldFailed) return false;
    return ReadRecords(buf);
}

bool TLibFunction::LoadFromText(std::string_view text) {
    TMembuf buf(text);
    return ReadRecords(buf);
}

bool TLibFunction::ReadRecords(TMembuf& buf) {
    const std::string caption = Keyword("CAPTION"), comment = Keyword("COMMENT"),
                      parameter = Keyword("PARAMETER"), array = Keyword("ARRAY"),
                      level = Keyword("LEVEL"), underLevel = Keyword("UNDER", "LEVEL"),
                      file = Keyword("FILE"), list = Keyword("LIST"),
                      container = Keyword("CONTAINER"), editable = Keyword("EDITABLE"),
                      function = Keyword("FUNCTION"), terminal = Keyword("TERMINAL"),
                      extraList = Keyword("EXTRA", "LIST"), help = Keyword("HELP"),
                      model = Keyword("MODEL");
    // Nothing is cleared first: a repeated simple record replaces the earlier value, while each
    // block record adds to its chain. A second load into the same object therefore extends the
    // chains.
    return ReadTopRecords(buf, [&](const std::string& key) {
        if (key == caption) return ReadTextValue(buf, FCaption);
        if (key == comment) return ReadTextValue(buf, FComment);
        if (key == file) return ReadTextValue(buf, FFileName);
        if (key == function) return ReadTextValue(buf, FFunction);
        if (key == help) return ReadTextValue(buf, FHelp);
        if (key == level) return ReadLevelValue(buf, FLevel);
        if (key == underLevel) return ReadLevelValue(buf, FUnderLevel);
        if (key == list) return ReadFlagValue(buf, FHasLists);
        if (key == container) return ReadFlagValue(buf, FContainer);
        if (key == editable) return ReadFlagValue(buf, FEditable);
        if (key == model) return ReadFlagValue(buf, FModel);
        if (key == parameter || key == array) {
            std::string name;
            // The name follows the key's equals sign, as in PARAMETER = Delay { ... }. Without a
            // name and an opening brace no declaration is made and the whole read fails.
            if (!ReadBlockName(buf, name)) return false;
            // A broken declaration stays as far as it was read; the next key
            // tells whether the description goes on.
            TFuncPar::Append(FFirstPar, buf, std::move(name), key == array);
            // A value that does not suit its type is found only after the closing brace has been
            // taken, so the next record is then read normally.
            return true;
        }
        if (key == terminal) {
            std::string ignored;
            if (!ReadBlockName(buf, ignored)) return false;
            auto* added = new TTerminal;
            // The terminal joins the chain before it is read, so the destructor frees it even if
            // its description fails. Unlike a broken parameter, that failure ends the whole read.
            ChainAppendTo(added, FTerminals);
            return added->ReadDescription(buf);
        }
        if (key == extraList) {
            std::string name;
            if (!ReadBlockName(buf, name)) return false;
            // Here too the result of the block decides whether the description goes on.
            return TExtraList::Append(FExtraLists, std::move(name))->ReadBlock(buf);
        }
        return SkipUnknownValue(buf);
    });
}

std::string TLibFunction::GetFullCaption() const {
    return FCaption + " - " + FComment;
}

TFuncPar* TLibFunction::NextFuncPar(const TFuncPar* current) const {
    // To walk the declarations, start with nullptr and pass each result back in. Stop when nullptr
    // is returned, because passing it in again starts over at the first one.
    return current ? current->GetNext() : FFirstPar;
}

int32_t TLibFunction::GetBlockHeight() const {
    // Inputs and outputs are compared, not added: 3 input and 5 output pins give 30 + 10 * 5 = 80.
    int32_t pins = std::max(CountFuncParPins(FFirstPar, ioInput),
                            CountFuncParPins(FFirstPar, ioOutput));
    // The pin count can be as large as INT32_MAX, so the product is formed in 64 bits and capped
    // before the cast.
    return static_cast<int32_t>(std::min<int64_t>(30 + int64_t{10} * pins, INT32_MAX));
}
