// Feeds arbitrary bytes to the block file record readers, one record after
// another as a block record holds them; no input may crash, leak or read
// outside the bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/blockrecords.h"
#include "model/extralist.h"
#include "model/line.h"
#include "model/link.h"
#include "model/mylist.h"
#include "model/parlist.h"
#include "model/pars.h"
#include "model/terminal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TBlockTags tags;
    TExtraList* lists = nullptr;
    TExtraList::Append(lists, "WATCH");
    TExtraList::Append(lists, "ALARM")->SetNameLength(8);
    TPars* pars = nullptr;
    TMyList* arrays = nullptr;
    TParList* parLists = nullptr;
    TTerminal* terminals = nullptr;
    TPars* last = nullptr;

    TBlockReader in(std::string_view(reinterpret_cast<const char*>(data), size));
    auto record = [&](std::string_view tag) {
        if (tag == tags.Parameter) {
            last = new TPars(nullptr, 0, 2);
            ChainAppendTo(last, pars);
            return FieldRead(ReadParameterRecord(in, tags, *last, lists));
        }
        if (tag == tags.Connection && last) return FieldRead(ReadConnectionRecord(in, tags, *last));
        if (tag == tags.Array) {
            auto* array = new TMyList();
            ChainAppendTo(array, arrays);
            return FieldRead(ReadArrayRecord(in, tags, *array));
        }
        if (tag == tags.List) {
            auto* list = new TParList();
            ChainAppendTo(list, parLists);
            return FieldRead(ReadListRecord(in, tags, *list));
        }
        if (tag == tags.Terminal) {
            auto* terminal = new TTerminal();
            ChainAppendTo(terminal, terminals);
            return FieldRead(ReadTerminalRecord(in, tags, *terminal));
        }
        return TFieldRead::Unknown;
    };
    if (ReadRecordFields(in, tags.End, record)) {
        ResolveArrayElements(pars, arrays);
        for (TTerminal* terminal = terminals; terminal; terminal = ChainNext(terminal))
            terminal->ResolveParameter(pars);
        TBlockWriter out;
        for (const TPars* par = pars; par; par = ChainNext(par))
            WriteParameterRecord(out, tags, *par, lists, true);
        for (const TMyList* array = arrays; array; array = ChainNext(array))
            WriteArrayRecord(out, tags, *array);
    }
    // Terminals and arrays refer to parameters: they go first.
    ChainClear(terminals);
    ChainClear(arrays);
    ChainClear(parLists);
    ChainClear(pars);
    ChainClear(lists);
    return 0;
}
