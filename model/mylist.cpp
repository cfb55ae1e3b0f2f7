#include "model/mylist.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "model/funcpar.h"
#include "model/lexer.h"
#include "model/pars.h"
#include "model/valuetext.h"

TMyList::TMyList(const TFuncPar* declaration) : TParParent(declaration) {
    if (!declaration) return;
    FDimMin = declaration->GetDimMin();
    FDimMax = declaration->GetDimMax();
}

TMyList::~TMyList() {
    for (TPars* placeholder : FPlaceholders) delete placeholder;
}

TMyList* TMyList::AppendToChain(TMyList* head, const TFuncPar* declaration) {
    if (!head) return nullptr;
    auto* array = new TMyList(declaration);
    // The head passed here is a local copy, which is enough because appending to a chain that is
    // not empty leaves its head unchanged.
    ChainAppendTo(array, head);
    return array;
}

bool TMyList::DeleteFromChain(TMyList*& head) {
    return ChainRemove(this, head);
}

void TMyList::AddItem(TPars* par) {
    if (!par) return;
    FParams.push_back(par);
    par->SetArrayEl(true);
}

bool TMyList::RemoveItem(TPars* par) {
    auto at = std::find(FParams.begin(), FParams.end(), par);
    if (at == FParams.end()) return false;
    // Only the reference goes; the parameter itself is not freed.
    FParams.erase(at);
    return true;
}

int32_t TMyList::IndexOf(const TPars* par) const {
    auto at = std::find(FParams.begin(), FParams.end(), par);
    return at == FParams.end() ? -1 : static_cast<int32_t>(at - FParams.begin());
}

std::string TMyList::NextElementName() const {
    // With "a[1]" and "a[3]" taken, an array named "a" gives "a[2]". The search ends at the latest
    // one past the number of elements.
    std::unordered_set<std::string> taken;
    for (const TPars* par : FParams) taken.insert(par->GetParameterName());
    for (int64_t n = 1;; ++n) {
        std::string name = GetParameterName() + "[" + std::to_string(n) + "]";
        if (!taken.count(name)) return name;
    }
}

TPars* TMyList::AddPlaceholder(int32_t pid) {
    auto* placeholder = new TPars(nullptr, 0, 0);
    placeholder->SetListItemID(pid);
    FPlaceholders.push_back(placeholder);
    FParams.push_back(placeholder);
    return placeholder;
}

void TMyList::WriteDescription(std::ostream& out) const {
    out << Keyword("ARRAY") << " = " << EscapeWord(GetParameterName()) << "{\n";
    // Any direction other than ioInput is written as OUTPUT.
    WriteKeyValue(Keyword("IO"), Keyword(GetIOType() == ioInput ? "INPUT" : "OUTPUT"), out, false);
    WriteKeyValue(Keyword("VISIBLE"), GetBoolText(GetVisible()), out, false);
    WriteKeyValue(Keyword("COMMENT"), GetComment(), out, true);
    // The dimension is the current number of elements, counted here and not stored as a property;
    // placeholders still waiting count too.
    WriteNumberKey(Keyword("DIM"), static_cast<int64_t>(FParams.size()), out);
    WriteNumberKey(Keyword("DIM", "MIN"), FDimMin, out);
    WriteNumberKey(Keyword("DIM", "MAX"), FDimMax, out);
    WriteKeyValue(Keyword("TYPE"), GetTypeName(GetType()), out, false);
    out << "}\n";
}

// Queues the placeholders by PID, walks the parameters once to fill them, then removes the rest.
// If array A waits for PIDs 5 and 7 and array B for 5, the first parameter with PID 5 goes to A
// and a second one to B; with no parameter 7, A shrinks to one element.
void ResolveArrayElements(TPars* pars, TMyList* arrays) {
    struct TSlot {
        TMyList* Array;
        size_t Index;
    };
    // Placeholders by the PID they wait for, in the order the walk meets them.
    std::unordered_map<int32_t, std::deque<TSlot>> waiting;
    for (TMyList* array = arrays; array; array = ChainNext(array)) {
        // An array may already hold real elements, which must keep their places; only members of
        // this set are queued.
        std::unordered_set<const TPars*> placeholders(array->FPlaceholders.begin(),
                                                      array->FPlaceholders.end());
        for (size_t i = 0; i < array->FParams.size(); ++i)
            if (placeholders.count(array->FParams[i]))
                waiting[array->FParams[i]->GetListItemID()].push_back({array, i});
    }
    for (TPars* par = pars; par && !waiting.empty(); par = ChainNext(par)) {
        auto found = waiting.find(par->GetPID());
        if (found == waiting.end()) continue;
        TSlot slot = found->second.front();
        found->second.pop_front();
        // Dropping an emptied queue keeps front() from being called on nothing and lets the walk
        // stop once no placeholder waits.
        if (found->second.empty()) waiting.erase(found);
        // The stored index is still right because this walk replaces elements but never inserts or
        // erases any.
        TPars*& element = slot.Array->FParams[slot.Index];
        auto& owned = slot.Array->FPlaceholders;
        // The placeholder leaves the owning list before it is deleted; otherwise the cleanup below
        // would free it a second time.
        owned.erase(std::find(owned.begin(), owned.end(), element));
        delete element;
        element = par;
        par->SetArrayEl(true);
    }
    // Whatever still waits stands for a parameter the block does not have.
    for (TMyList* array = arrays; array; array = ChainNext(array)) {
        if (array->FPlaceholders.empty()) continue;
        std::unordered_set<const TPars*> orphans(array->FPlaceholders.begin(),
                                                 array->FPlaceholders.end());
        // The array lets go of the orphans before they are freed, so no element is left pointing
        // at a freed object.
        std::erase_if(array->FParams, [&](TPars* element) { return orphans.count(element) > 0; });
        for (TPars* orphan : array->FPlaceholders) delete orphan;
        array->FPlaceholders.clear();
    }
}
