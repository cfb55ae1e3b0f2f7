// The simulation project model's reader on any bytes, then everything the
// window does with a project that read: watch groups, look-ups by identity,
// display texts.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "simulator/simu/identityindex.h"
#include "simulator/simu/simu.h"

using namespace simu;

// Bytes that give no project end the run at once. Otherwise each watch item's block and parameter
// IDs are looked up both by walking the tree and through the index.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string error;
    std::unique_ptr<TAlgoBlock> project = ReadModel(in, &error);
    if (!project) return 0;
    TPtrList groups;
    project->CollectWatchGroups(groups);
    TIdentityIndex index;
    index.Build(project.get());
    for (TListNode* node = groups.GetFirst(); node; node = node->GetNext()) {
        auto* group = static_cast<TAlgoBlock*>(node->GetItem());
        const TPtrList* items = group->GetWatchItems();
        for (TListNode* at = items ? items->GetFirst() : nullptr; at; at = at->GetNext()) {
            TListItem* item = ObjectOf<TListItem>(at);
            TAlgoBlock* block = project->FindById(item->GetBlockId());
            TPars* walked = block ? block->FindPar(item->GetParId()) : nullptr;
            TPars* par = index.Find(item->GetBlockId(), item->GetParId());
            // Pointers are compared, so with repeated IDs both must pick the same object. If the
            // first block 4 holds only parameter 1 and a second holds 2, looking up 4 and 2 must
            // give null both ways.
            if (par != walked) __builtin_trap();
            if (par) par->FormatValue(*item);
            group->FindWatchItem(item->GetName());
        }
    }
    return 0;
}
