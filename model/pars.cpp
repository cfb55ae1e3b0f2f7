/*
 * Makes a parameter the meeting point of lines, links and device lists, and turns its value word
 * into text. The line that ends here and the link ends are owned and freed with the parameter,
 * while the lines that start here are merely indexed, through a hook that follows each change of a
 * line's source. Extra list membership is held by position, so the methods walk the slots and the
 * chain of extra lists in step.
 */
#include "model/pars.h"

#include <algorithm>
#include <cstring>

#include "drawing/line.h"
#include "model/extralist.h"
#include "model/funcpar.h"
#include "model/lexer.h"
#include "model/link.h"
#include "model/modelhost.h"
#include "model/valuetext.h"
#include "xml/i18n.h"

// A negative extraListCount gives no slots instead of a huge size_t. FExtraListNames takes its
// size from FExtraListIncs, which must therefore stay declared before it; the position checks test
// the one size and index both.
TPars::TPars(const TFuncPar* declaration, int32_t elementIndex, int32_t extraListCount)
    : TParParent(declaration),
      FExtraListIncs(static_cast<size_t>(extraListCount > 0 ? extraListCount : 0), false),
      FExtraListNames(FExtraListIncs.size()) {
    if (!declaration) return;
    if (declaration->GetIsArray()) {
        // elementIndex counts from 0, the name from 1: index 2 of an array LIM gives LIM[3].
        SetParameterName(GetParameterName() + "[" + std::to_string(elementIndex + 1) + "]");
        FArrayEl = true;
    }
    FNonVolatile = declaration->GetNonVolatile();
}

namespace {

// Keeps each parameter's list of the lines that leave it.
void TrackLineSource(TLine* line, TPars* oldSource, TPars* newSource);

// The initialiser matters for its side effect, the installation of the hook; the constant itself
// is just true.
const bool LineSourcesTracked = (SetLineSourceHook(&TrackLineSource), true);

}  // namespace

// The index lives in the parameter; only the hook changes it.
struct TParsLineIndex {
    // The last entry fills the gap, so nothing is shifted but the order is not kept: dropping B
    // from A, B, C, D leaves A, D, C. A line that is not indexed is ignored.
    static void Drop(TPars* source, TLine* line) {
        auto& lines = source->FSourcedLines;
        auto at = std::find(lines.begin(), lines.end(), line);
        if (at == lines.end()) return;
        *at = lines.back();
        lines.pop_back();
    }
    static void Add(TPars* source, TLine* line) { source->FSourcedLines.push_back(line); }
};

namespace {

void TrackLineSource(TLine* line, TPars* oldSource, TPars* newSource) {
    if (oldSource) TParsLineIndex::Drop(oldSource, line);
    if (newSource) TParsLineIndex::Add(newSource, line);
}

}  // namespace

// The closing loop ends because SetOwner1(nullptr) reaches the hook, which drops that line from
// FSourcedLines. A change of source that bypassed the hook would keep it running forever.
TPars::~TPars() {
    (void)LineSourcesTracked;
    ModelHost().ListsChanged();
    DetachLinks();
    FreeLine();
    // A line left pointing here would lead into freed memory.
    while (!FSourcedLines.empty()) FSourcedLines.back()->SetOwner1(nullptr);
}

void TPars::SetLine(TLine* line) {
    FLine = line;
    // Cleared for nullptr too, so after SetLine(nullptr) neither a line nor a stored record is
    // left. FreeLine, in contrast, does not touch the record.
    FKeptLine.clear();
    if (line) line->SetOwner2(this);
}

void TPars::FreeLine() {
    TLine* line = FLine;
    // Cleared before the delete, so that code run by the line's destruction finds no half-dead
    // line here.
    FLine = nullptr;
    delete line;
}

bool TPars::TakeLineFrom(const TPars& other) {
    if (!other.FLine || GetIOType() != ioOutput || FLine) return false;
    FConBlockID = other.FConBlockID;
    FConParID = other.FConParID;
    auto* line = new TLine(other.FLine->GetFirstSectionStyle());
    line->CopySections(*other.FLine);
    line->SetType(other.FLine->GetType());
    SetLine(line);
    // Becoming the source goes through the hook, so the copy is also entered in this parameter's
    // own FSourcedLines.
    line->SetOwner1(this);
    return true;
}

TPars* TPars::AppendToChain(TPars* head, const TFuncPar* declaration, int32_t elementIndex,
                            int32_t extraListCount) {
    if (!head) return nullptr;
    auto* par = new TPars(declaration, elementIndex, extraListCount);
    ChainAppendTo(par, head);
    return par;
}

bool TPars::DeleteFromChain(TPars*& head) {
    return ChainRemove(this, head);
}

bool TPars::IsListFedInput(bool hasSource) const {
    return GetIOType() == ioInput && !hasSource && !FConst && !FListName.empty();
}

// False takes four things together: no source, not constant, mustSupply set, and an input.
bool TPars::IsSupplied(const TPars* source, bool mustSupply) const {
    return source || FConst || !mustSupply || GetIOType() == ioOutput;
}

void TPars::RenameEditedListName(std::string_view oldName, std::string_view newName) {
    if (FEditedListName == oldName) FEditedListName = newName;
}

void TPars::SyncEditedListName(bool apply) {
    if (apply)
        FListName = FEditedListName;
    else
        FEditedListName = FListName;
}

bool TPars::GetExtraListInc(int32_t position) const {
    return position >= 0 && position < GetExtraListCount() && FExtraListIncs[position];
}

void TPars::SetExtraListInc(int32_t position, bool member) {
    if (position >= 0 && position < GetExtraListCount()) FExtraListIncs[position] = member;
}

std::string TPars::GetExtraListName(int32_t position) const {
    return position >= 0 && position < GetExtraListCount() ? FExtraListNames[position]
                                                           : std::string();
}

void TPars::SetExtraListName(int32_t position, std::string_view name) {
    if (position >= 0 && position < GetExtraListCount()) FExtraListNames[position] = name;
}

bool TPars::IsInExtraList(std::string_view listName, const TExtraList* extraLists,
                          std::string* name) const {
    const TExtraList* list = extraLists;
    // Slot and list advance together: slot 2 belongs to the third list, and the walk stops at the
    // shorter side. The first list of that name decides even when its slot is clear, and name is
    // filled then as well, so callers must go by the result.
    for (int32_t position = 0; position < GetExtraListCount() && list;
         ++position, list = ChainNext(list)) {
        if (list->GetListName() != listName) continue;
        if (name) *name = list->GetRename() ? FExtraListNames[position] : FParName;
        return FExtraListIncs[position];
    }
    return false;
}

bool TPars::IsInAnyExtraList() const {
    for (bool member : FExtraListIncs)
        if (member) return true;
    return false;
}

std::string TPars::GetExtraListsText(const TExtraList* extraLists) const {
    std::string text;
    const TExtraList* list = extraLists;
    for (int32_t position = 0; position < GetExtraListCount() && list;
         ++position, list = ChainNext(list)) {
        if (!FExtraListIncs[position]) continue;
        if (!text.empty()) text += ", ";
        text += list->GetComment();
    }
    return text;
}

void TPars::AddToDeviceLists(std::vector<TNamedPars>& lists,
                             const std::vector<std::string>& names,
                             const TExtraList* extraLists) {
    // The shorter vector limits the pass; surplus names or lists are left alone.
    size_t count = std::min(lists.size(), names.size());
    for (size_t i = 0; i < count; ++i) {
        if (names[i] == FListName) lists[i].emplace_back(FParName, this);
        const TExtraList* list = extraLists;
        for (int32_t position = 0; position < GetExtraListCount() && list;
             ++position, list = ChainNext(list)) {
            if (!FExtraListIncs[position] || list->GetListName() != names[i]) continue;
            // The web panel shows the device list name, whatever the parameter
            // is called in the list.
            bool webPanel = list->GetListName() == "_WEBPANEL";
            // Entries hold bare pointers, so the gathered lists must not outlive the parameter.
            // One that is on a device list and on an extra list of the same name is entered twice.
            lists[i].emplace_back(webPanel ? FParName : FExtraListNames[position], this);
        }
    }
}

std::string TPars::GetValueText() const {
    switch (GetType()) {
        case ptBool:
            // The low byte alone decides: 0x100 reads as FALSE, 0x101 as TRUE.
            return GetBoolText((GetValue() & 0xFF) != 0);
        case ptInt:
            return std::to_string(GetValue());
        case ptFloat: {
            float number;
            int32_t bits = GetValue();
            // Copies the bits rather than converting the number: 0x3F800000 becomes 1.0.
            std::memcpy(&number, &bits, sizeof number);
            return FormatFloatText(number, 7);
        }
        case ptTime:
            return FormatBcdPair(GetValue(), ':');
        case ptDate:
            return FormatBcdPair(GetValue(), '.');
        case ptString:
            return GetStringValue();
    }
    // Reached when the type holds a number outside the enumeration.
    return std::string();
}

int32_t TPars::NormaliseValue() {
    SetValue(NormaliseTimeOrDate(GetType(), GetValue()));
    return GetValue();
}

void TPars::AddLink(TLink* link) {
    if (!link) return;
    link->Attach(this, nullptr);
    FLinks.Add(link, &TLink::Free);
}

void TPars::DetachLinks() {
    for (TListNode* node = FLinks.GetFirst(); node; node = node->GetNext()) {
        TLink* partner = static_cast<TLink*>(node->GetItem())->GetPartner();
        TPars* other = partner ? partner->GetOwner() : nullptr;
        // A partner on this same parameter is skipped, since removing it would change the list
        // being walked; the Clear below takes it.
        if (other && other != this) other->GetLinks().Remove(partner);
    }
    FLinks.Clear();
}

void TPars::ClearLinkMarks() {
    for (TListNode* node = FLinks.GetFirst(); node; node = node->GetNext())
        static_cast<TLink*>(node->GetItem())->SetMark(false);
}

TLink* TPars::FindLinkByID(int32_t id) const {
    for (TListNode* node = FLinks.GetFirst(); node; node = node->GetNext()) {
        auto* link = static_cast<TLink*>(node->GetItem());
        if (link->GetID() == id) return link;
    }
    return nullptr;
}

int32_t CountVisiblePars(const TPars* head, TIODirection direction) {
    int32_t count = 0;
    for (const TPars* par = head; par; par = ChainNext(par))
        if (par->IsVisibleAs(direction)) ++count;
    return count;
}

// Passing the successor of a hit as start finds the next one.
TPars* FindVisiblePar(TPars* start, TIODirection direction) {
    for (TPars* par = start; par; par = ChainNext(par))
        if (par->IsVisibleAs(direction)) return par;
    return nullptr;
}

void WriteParameterDescription(const TPars& par, std::ostream& out) {
    if (par.GetArrayEl()) return;
    // The name is a word in the description: blanks, delimiters, quotes and
    // backslashes in it are escaped so that it reads back whole.
    out << Keyword("PARAMETER") << " = " << EscapeWord(par.GetParameterName()) << "{\n";
    WriteKeyValue(Keyword("IO"), Keyword(par.GetIOType() == ioInput ? "INPUT" : "OUTPUT"), out,
                  false);
    WriteKeyValue(Keyword("VISIBLE"), GetBoolText(par.GetVisible()), out, false);
    WriteKeyValue(Keyword("TYPE"), GetTypeName(par.GetType()), out, false);
    // The comment is free text, so it is the one value written quoted.
    WriteKeyValue(Keyword("COMMENT"), par.GetComment(), out, true);
    out << "}\n";
}
