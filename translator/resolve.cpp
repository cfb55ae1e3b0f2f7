/*
 * Turns the block and parameter IDs read from the project into pointers, in four passes over the
 * whole tree. ResolveParameters comes first, because it drops undeclared parameters that the later
 * passes would otherwise link, list or expose. Those passes look their targets up among what is
 * left and store plain pointers to them. Memory classes change along the way, to N for a parameter
 * fed from another device and to P for some listed ones.
 */
#include <unordered_map>

#include "translator/algoblock.h"
#include "translator/layout.h"
#include "translator/library.h"
#include "translator/project.h"

void TProject::ResolveParameters() {
    ForEachBlock(*FRoot, [&](TAlgoBlock& block) {
        // Also a device block takes its parameters from a function entry.
        const TLibInterface* face = FLibrary->FunctionInterface(block.GetFunction());
        // A block whose function has no interface in the library loses all its parameters, and a
        // nameless parameter goes in any case.
        block.Pars().RemoveIf([&](TPars* par) {
            const TLibraryPar* declaration =
                face && par->GetName() ? face->FindParameter(par->Name()) : nullptr;
            if (!declaration) return true;
            par->BindDeclaration(*declaration);
            return false;
        });
    });
    // The index may still point to parameters removed above, so it is marked stale and the next
    // lookup has to rebuild it.
    FIndexed = false;
}

void TProject::ResolveLinks() {
    ForEachBlock(*FRoot, [&](TAlgoBlock& block) {
        for (const auto& par : block.Pars()) {
            if (par->GetConnectBlock() == -1 || par->GetConnectPar() == -1) continue;
            TPars* source = FindParameter(par->GetConnectBlock(), par->GetConnectPar());
            // A link whose source no longer exists is passed over: the parameter stays, without a
            // source and with its class unchanged.
            if (!source) continue;
            if (OwningDevice(block) != OwningDevice(*source->GetBlock()))
                par->SetClass(TMemoryClass::N);
            par->LinkFrom(source);
        }
    });
}

void TProject::ResolveListItems() {
    ForEachBlock(*FRoot, [&](TAlgoBlock& block) {
        TAlgoBlock* device = OwningDevice(block);
        for (const auto& list : block.Lists()) {
            list->Items().RemoveIf([&](TListItem* entry) {
                // Entries with half an identity, a missing target or a constant one are removed,
                // so the entries that stay are bound; the second walk below relies on that when it
                // uses GetPar.
                if (entry->GetBlockID() == -1 || entry->GetParID() == -1) return true;
                TPars* par = FindParameter(entry->GetBlockID(), entry->GetParID());
                if (!par || par->IsConst()) return true;
                entry->Bind(par);
                entry->SetRemote(device != OwningDevice(*par->GetBlock()));
                // A parameter with a source keeps its class, such as the N from ResolveLinks,
                // which is why links are resolved before list items.
                if (!par->FirstSource()) {
                    if (par->IsOutput())
                        par->MarkOutputUsed();
                    else
                        par->SetClass(TMemoryClass::P);
                }
                return false;
            });
        }
    });

    // Ordinary lists are told from special ones by the names of the topmost
    // interface above them: a device's lists and those of its blocks are
    // judged by the device type.
    std::unordered_map<const TAlgoBlock*, const TLibInterface*> judge;
    // This works only if the walk reaches a parent before its blocks: judge[parent] gives nullptr
    // for a parent not yet visited, and the block would then be judged by its own interface.
    ForEachBlock(*FRoot, [&](TAlgoBlock& block) {
        const TAlgoBlock* parent = block.GetParentBlock();
        const TLibInterface* inherited = parent ? judge[parent] : nullptr;
        const TLibInterface* face = inherited ? inherited : block.GetEntryInterface();
        judge[&block] = face;
        for (const auto& list : block.Lists()) {
            if (face && face->IsSpecialList(list->GetName())) continue;
            int32_t position = 0;
            for (const auto& entry : list->Items()) entry->GetPar()->SetListPosition(position++);
        }
    });
}

void TProject::ResolveTerminals() {
    ForEachBlock(*FRoot, [&](TAlgoBlock& block) {
        const TLibraryItem* entry = FLibrary->FindEntry(block.GetFunction(), TLibList::Devices);
        const TLibInterface* face = entry ? entry->GetInterface() : nullptr;
        if (!face) return;
        block.Terminals().RemoveIf([&](TTerminal* terminal) {
            // A terminal without a PARID stays unbound, while one naming a parameter its block
            // lacks is removed.
            if (terminal->GetParID() == -1) return false;
            TPars* par = FindParameterOf(block, terminal->GetParID());
            if (!par) return true;
            terminal->Bind(par);
            PlaceOnTerminal(*par, *terminal, *face);
            return false;
        });
    });
}
