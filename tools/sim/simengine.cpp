/*
 * Turns an XML export into a flat array of 32-bit slots and a list of block functions to call on
 * it, then runs them cycle by cycle. Build does the one-time work: the builder reads the tree,
 * links are followed to the parameter that holds the value, slots are laid out, and blocks are
 * sorted so that values flow forward. Cycle then refreshes linked inputs and calls each block,
 * WriteDocument fills current values into text prepared by the builder, and SetParameter changes a
 * value between cycles. FSlots must keep its size after Build because the instances point into it.
 */
#include "tools/sim/simengine.h"

#include <charconv>
#include <cstring>
#include <functional>
#include <queue>

#include "blocks/common/blockrecord.h"
#include "blocks/common/floattable.h"
#include "simulator/simvalue/simvalue.h"
#include "xml/ptrlist.h"
#include "xml/xmlreader.h"

namespace {


const char* KindName(TSlotKind kind) {
    switch (kind) {
        case skFloat: return "FLOAT";
        case skInt: return "INT";
        case skFlag: return "BOOL";
        case skTime: return "TIME";
        case skDate: return "DATE";
        case skTable: return "FLOAT array";
    }
    return "";
}

// Whether an element has the given one-letter or full name.
bool Named(const TXMLElement* element, const char* shortName, const char* fullName) {
    // The match is case-sensitive, which keeps "t" (TYPE) apart from "T" (ITEM). A letter depends
    // on its parent: "P" is a parameter inside a block but a source identity inside a parameter.
    const char* name = element->GetName();
    return name && (std::strcmp(name, shortName) == 0 || std::strcmp(name, fullName) == 0);
}

// A missing text counts as empty, since a string_view must not be made from a null pointer.
std::string_view TextOf(const TXMLElement* element) {
    const char* text = element->GetText();
    return text ? std::string_view(text) : std::string_view();
}

// True only when the whole text is one decimal number that fits 64 bits: "12" and "-5" pass, while
// "", " 12", "+12" and "12x" fail. "12x" still stores 12, so the id means something only after
// true.
bool ParseIdentity(std::string_view text, std::int64_t* id) {
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, error] = std::from_chars(first, last, *id);
    return first != last && error == std::errc() && end == last;
}

template <class F>
void ForEachChild(const TXMLElement& element, F&& visit) {
    for (const TXMLElement* child = element.GetFirstChild(); child; child = child->GetNext())
        visit(child);
}

// A parameter value carried from one slot kind to another: flags as 1 or 0,
// floats cut to their whole part for the integer kinds.
std::uint32_t Convert(std::uint32_t word, TSlotKind from, TSlotKind to) {
    // Table elements travel as plain float words, so a table counts as a float on both sides.
    if (from == skTable) from = skFloat;
    if (to == skTable) to = skFloat;
    if (from == to) return word;
    bool fromFloat = from == skFloat;
    float f;
    std::memcpy(&f, &word, 4);
    // Only the low byte of a flag word counts: 0x0100 gives 0 and 0x0101 gives 1. Words of the
    // other integer kinds are taken as signed numbers.
    std::int32_t i = from == skFlag ? ((word & 0xFF) != 0) : static_cast<std::int32_t>(word);
    switch (to) {
        // A float is tested as it is, not cut first: 0.5 gives 1, and -0.0 gives 0.
        case skFlag: return fromFloat ? (f != 0.0f) : (i != 0);
        case skFloat: {
            float v = fromFloat ? f : static_cast<float>(i);
            std::uint32_t out;
            std::memcpy(&out, &v, 4);
            return out;
        }
        default: return static_cast<std::uint32_t>(fromFloat ? WholePart(f) : i);
    }
}

// The document text of a value nothing gives a kind: a flag's text, TRUE or
// FALSE, as every flag of the document shows, anything else as written.
std::string UntypedText(std::string_view text) {
    std::uint32_t flag;
    if (!ParseSlotValue(text, skFlag, &flag)) return std::string(text);
    return flag ? "1" : "0";
}

}  // namespace

// Reads the export's tree into blocks, parameters and the document's pieces.
class TSimEngine::TBuilder {
  public:
    TBuilder(TSimEngine& engine, std::string* error) : E(engine), FError(error) {}

    struct TWatchType {
        std::string Param, Block, Type;
    };
    std::vector<TWatchType> WatchTypes;

    bool Block(const TXMLElement& element) {
        std::int64_t id;
        if (!Identity(element, &id)) return Fail("a block has no identity");
        // The index is kept rather than a reference, because a nested block grows FBlocks while
        // this one is still being read. Taken before the children, it also puts a parent ahead of
        // the blocks inside it; the run order later falls back on this numbering.
        int index = static_cast<int>(E.FBlocks.size());
        if (!E.FBlockIndex.emplace(id, index).second)
            return Fail("block identity " + std::to_string(id) + " is used twice");
        E.FBlocks.emplace_back();
        E.FBlocks.back().Id = id;
        Literal("<A><I>" + std::to_string(id) + "</I>");
        bool ok = true;
        ForEachChild(element, [&](const TXMLElement* child) {
            // ForEachChild cannot be left early, so after a failure the remaining children are
            // passed over and the first error text stays.
            if (!ok) return;
            if (Named(child, "F", "FUNCTION"))
                E.FBlocks[index].Function = TextOf(child);
            else if (Named(child, "A", "ALGOBLOCK"))
                ok = Block(*child);
            else if (Named(child, "P", "PARAMETER"))
                ok = Param(*child, index);
            else if (Named(child, "L", "LIST"))
                List(*child);
        });
        Literal("</A>");
        return ok;
    }

  private:
    bool Identity(const TXMLElement& element, std::int64_t* id) {
        bool found = false;
        ForEachChild(element, [&](const TXMLElement* child) {
            // The first ID that parses wins; one that does not parse is passed over.
            if (!found && Named(child, "I", "ID")) found = ParseIdentity(TextOf(child), id);
        });
        return found;
    }

    bool Param(const TXMLElement& element, int block) {
        std::int64_t id;
        if (!Identity(element, &id))
            return Fail("a parameter of block " + std::to_string(E.FBlocks[block].Id) +
                        " has no identity");
        int index = static_cast<int>(E.FParams.size());
        if (!E.FParamIndex.emplace(id, index).second)
            return Fail("parameter identity " + std::to_string(id) + " is used twice");
        TParam param;
        param.Id = id;
        param.Block = block;
        ForEachChild(element, [&](const TXMLElement* child) {
            if (Named(child, "N", "NAME"))
                param.Name = TextOf(child);
            else if (Named(child, "V", "VALUE"))
                param.Text = TextOf(child);
            else if (Named(child, "P", "PARID"))
                param.SourceParam = TextOf(child);
            else if (Named(child, "B", "BLOCKID"))
                param.SourceBlock = TextOf(child);
        });
        E.FParams.push_back(std::move(param));
        E.FBlocks[block].Params.push_back(index);
        Literal("<P><I>" + std::to_string(id) + "</I>");
        // Giving the segment a parameter closes it, so the next Literal starts a new one. For
        // block 1 with the single parameter 2, the first segment ends after the identity 2 and
        // carries index 0, the second holds the closing tags and keeps -1, and the value goes
        // between them.
        E.FDocument.back().Param = index;
        Literal("</P>");
        return true;
    }

    // A watch list names the type of each parameter it shows, which is all
    // the engine learns of a parameter that feeds no computed block.
    void List(const TXMLElement& element) {
        ForEachChild(element, [&](const TXMLElement* item) {
            if (!Named(item, "T", "ITEM")) return;
            TWatchType type;
            ForEachChild(*item, [&](const TXMLElement* child) {
                if (Named(child, "P", "PARID"))
                    type.Param = TextOf(child);
                else if (Named(child, "B", "BLOCKID"))
                    type.Block = TextOf(child);
                else if (Named(child, "t", "TYPE"))
                    type.Type = TextOf(child);
            });
            // Items are only collected here, since the parameter one names may come later in the
            // tree.
            WatchTypes.push_back(std::move(type));
        });
    }

    void Literal(const std::string& text) {
        if (E.FDocument.empty() || E.FDocument.back().Param >= 0) E.FDocument.emplace_back();
        E.FDocument.back().Text += text;
    }

    bool Fail(const std::string& text) {
        *FError = text;
        return false;
    }

    TSimEngine& E;
    std::string* FError;
};

TSimEngine::~TSimEngine() {
    // FTables keeps the slot word of each table as it was made, so freeing does not depend on what
    // the record slots hold by now. It also covers tables made before Build failed.
    for (std::uint32_t slot : FTables) TFloatTable::FromSlot(slot).Free();
}

// The stages build on each other: computed blocks must be known before roots are followed, roots
// before kinds are passed on, kinds before the last slots are given out, and tables must exist
// before values are written into them. The engine must be fresh, as nothing is cleared first, and
// after false it is left partly filled.
bool TSimEngine::Build(const TXMLElement& root, TBlockEntries& entries, std::string* error,
                       std::vector<std::string>* warnings) {
    if (!Named(&root, "A", "ALGOBLOCK")) {
        *error = "the export holds no block";
        return false;
    }
    TBuilder builder(*this, error);
    if (!builder.Block(root)) return false;

    // Sources, as the export names them.
    for (TParam& param : FParams) {
        if (param.SourceParam.empty()) continue;
        std::int64_t sourceId, blockId;
        auto at = ParseIdentity(param.SourceParam, &sourceId) ? FParamIndex.find(sourceId)
                                                              : FParamIndex.end();
        // A source without a block identity is accepted on its parameter identity alone. With one,
        // the parameter found must belong to that block; the test against end() comes first
        // because at is dereferenced after it.
        bool blockFits = param.SourceBlock.empty() ||
                         (ParseIdentity(param.SourceBlock, &blockId) && at != FParamIndex.end() &&
                          FBlocks[FParams[at->second].Block].Id == blockId);
        if (at == FParamIndex.end() || !blockFits) {
            *error = "parameter " + std::to_string(param.Id) + " of block " +
                     std::to_string(FBlocks[param.Block].Id) + " names the source " +
                     param.SourceParam + " of block " + param.SourceBlock +
                     ", which the export does not hold";
            return false;
        }
        param.Source = at->second;
    }

    // Which blocks are computed, and where their slots lie.
    std::uint32_t slots = 0;
    for (TBlock& block : FBlocks) {
        block.Kind = FindBlockKind(block.Function);
        // A function without a block kind gives no warning: its block is not computed, and its
        // parameters only hold or show values.
        if (!block.Kind) continue;
        std::string misfit;
        std::string_view inputs(block.Kind->Inputs), outputs(block.Kind->Outputs);
        std::size_t slotCount = inputs.size() + outputs.size();
        // Neighbouring parameters of the same name form one group, and a group fills one slot.
        // Names X, T, T, T, Y give the groups (0,1), (1,3) and (4,1), which is three slots with T
        // as a table of three values.
        std::vector<std::pair<std::size_t, std::size_t>> groups;  // first param, count
        for (std::size_t i = 0; i < block.Params.size(); ++i) {
            if (i > 0 && FParams[block.Params[i]].Name == FParams[block.Params[i - 1]].Name)
                ++groups.back().second;
            else
                groups.emplace_back(i, 1);
        }
        // Each letter of Inputs and Outputs stands for one slot. A wrong count has to be caught
        // here, since the loop below indexes both strings by group.
        if (groups.size() != slotCount)
            misfit = std::to_string(groups.size()) + " parameters for " +
                     std::to_string(slotCount) + " slots";
        for (std::size_t g = 0; misfit.empty() && g < groups.size(); ++g) {
            bool input = g < inputs.size();
            TSlotKind kind = SlotKindOf(input ? inputs[g] : outputs[g - inputs.size()]);
            auto [first, count] = groups[g];
            const TParam& head = FParams[block.Params[first]];
            if (kind != skTable && count > 1)
                misfit = std::to_string(count) + " values of " + head.Name + " for one slot";
            else if (kind == skTable && count > TFloatTable::kMaxCount)
                misfit = std::to_string(count) + " values of " + head.Name + " for a table of " +
                         std::to_string(TFloatTable::kMaxCount);
            for (std::size_t k = 0; misfit.empty() && k < count; ++k) {
                const TParam& param = FParams[block.Params[first + k]];
                std::uint32_t word;
                // An empty value fits any kind and is skipped when the values are written.
                if (!param.Text.empty() && !ParseSlotValue(param.Text, kind, &word))
                    misfit = "value \"" + param.Text + "\" of " + param.Name + " is no " +
                             KindName(kind);
            }
        }
        if (!misfit.empty()) {
            warnings->push_back("block " + std::to_string(block.Id) + " (" + block.Function +
                                ") is not computed: " + misfit);
            // From here on the block is treated like one of unknown function. It was checked in
            // full before any slot was given out, so it leaves no gap in the numbering.
            block.Kind = nullptr;
            continue;
        }
        // A block's record is contiguous: inputs, outputs, then state words. With 2 inputs, 1
        // output, 3 state words and slots at 10, In is 10, Out 12, State 13, and the next block
        // starts at 16. A State of 0 or below takes no words.
        block.In = slots;
        block.Out = slots + static_cast<std::uint32_t>(inputs.size());
        block.State = block.Out + static_cast<std::uint32_t>(outputs.size());
        slots = block.State + static_cast<std::uint32_t>(block.Kind->State > 0 ? block.Kind->State : 0);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            bool input = g < inputs.size();
            TSlotKind kind = SlotKindOf(input ? inputs[g] : outputs[g - inputs.size()]);
            auto [first, count] = groups[g];
            for (std::size_t k = 0; k < count; ++k) {
                TParam& param = FParams[block.Params[first + k]];
                param.Kind = kind == skTable ? skFloat : kind;
                param.KindKnown = true;
                param.Input = input;
                // g runs on from the inputs into the outputs, so the input count is taken off
                // again. With In 10, Out 12 and 2 inputs, group 2 gets 12 - 2 + 2 = 12.
                param.Slot = (input ? block.In : block.Out - static_cast<std::uint32_t>(inputs.size())) +
                             static_cast<std::uint32_t>(g);
                // All values of a table share one slot and differ only in Element.
                param.Element = kind == skTable ? static_cast<int>(k) : -1;
                param.Where = kind == skTable ? pwElement : pwSlot;
            }
        }
    }

    // Where each value comes from: a linked input of a computed block takes
    // its source's value before the block runs, and a parameter of a block
    // not computed reads through to its source. Both follow parameters of
    // blocks not computed until one that holds a value of its own.
    for (std::size_t p = 0; p < FParams.size(); ++p) {
        TParam& param = FParams[p];
        bool computed = FBlocks[param.Block].Kind != nullptr;
        // An output of a computed block keeps its own value even if the export names a source for
        // it.
        if (param.Source < 0 || (computed && !param.Input)) continue;
        int at = param.Source;
        std::size_t steps = 0;
        // A chain without a ring makes fewer hops than there are parameters, so a count beyond
        // FParams.size() proves a ring. The walk stops at a parameter of a computed block or one
        // without a source; a root is therefore never read through to yet another parameter.
        while (FBlocks[FParams[at].Block].Kind == nullptr && FParams[at].Source >= 0 &&
               steps++ <= FParams.size())
            at = FParams[at].Source;
        if (steps > FParams.size() || at == static_cast<int>(p)) continue;  // a ring: no source
        param.Root = at;
    }
    // A parameter that holds its own value outside any record takes the kind
    // of the first computed input it feeds, else of a watch list item, else
    // it keeps its text.
    for (const TParam& param : FParams) {
        if (param.Root < 0 || FBlocks[param.Block].Kind == nullptr) continue;
        TParam& root = FParams[param.Root];
        // The first input in document order decides. Inputs of another kind fed by the same root
        // get the value through Convert in each cycle.
        if (!root.KindKnown) {
            root.Kind = param.Kind;
            root.KindKnown = true;
        }
    }
    for (const TBuilder::TWatchType& watch : builder.WatchTypes) {
        std::int64_t id;
        auto at = ParseIdentity(watch.Param, &id) ? FParamIndex.find(id) : FParamIndex.end();
        if (at == FParamIndex.end()) continue;
        TParam& param = FParams[at->second];
        // A known kind is not overruled, so the first watch item with a known type name wins. A
        // parameter with a root takes its kind from there instead.
        if (param.KindKnown || param.Root >= 0) continue;
        static const std::pair<const char*, TSlotKind> kTypes[] = {
            {"BOOL", skFlag}, {"INT", skInt}, {"FLOAT", skFloat}, {"TIME", skTime}, {"DATE", skDate}};
        for (auto [name, kind] : kTypes) {
            // Type names match in any case of their ASCII letters, so "Float" finds FLOAT. Another
            // name leaves the parameter without a kind.
            std::string upper = watch.Type;
            for (char& c : upper)
                if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
            if (upper == name) {
                param.Kind = kind;
                param.KindKnown = true;
            }
        }
    }
    for (TParam& param : FParams) {
        if (FBlocks[param.Block].Kind != nullptr) continue;
        if (param.Root >= 0) {
            param.Where = pwThrough;
        } else if (param.KindKnown) {
            // These words follow the records of the computed blocks, so slots has its final value
            // only after this loop.
            param.Where = pwSlot;
            param.Slot = slots++;
        } else {
            param.Where = pwText;
            param.Text = UntypedText(param.Text);
        }
    }
    for (TParam& param : FParams)
        if (param.Where == pwThrough) param.Kind = FParams[param.Root].Kind;

    // Values as the export gives them.
    FSlots.assign(slots, 0);
    // Tables come before values, because Write reaches an element through the table word in its
    // slot. That word has 32 bits, hence the need for memory below 4 GiB.
    for (TBlock& block : FBlocks) {
        if (!block.Kind) continue;
        for (std::size_t i = 0; i < block.Params.size();) {
            TParam& head = FParams[block.Params[i]];
            if (head.Where != pwElement) {
                ++i;
                continue;
            }
            // Elements of one table are neighbours with the same slot, so the run of equal slots
            // gives the table's length.
            std::size_t count = 1;
            while (i + count < block.Params.size() &&
                   FParams[block.Params[i + count]].Slot == head.Slot)
                ++count;
            TFloatTable table = TFloatTable::Create(static_cast<int>(count));
            if (table.Empty()) {
                *error = "no memory below 4 GiB for a table of block " + std::to_string(block.Id);
                return false;
            }
            FTables.push_back(table.Slot());
            FSlots[head.Slot] = table.Slot();
            i += count;
        }
    }
    // A linked input gets its export value too, and the document shows it until the first Cycle
    // replaces it.
    for (TParam& param : FParams) {
        if (param.Where == pwThrough || param.Where == pwText || param.Text.empty()) continue;
        std::uint32_t word = 0;
        if (!ParseSlotValue(param.Text, param.Kind, &word))
            warnings->push_back("parameter " + std::to_string(param.Id) + " of block " +
                                std::to_string(FBlocks[param.Block].Id) + ": value \"" +
                                param.Text + "\" is no " + KindName(param.Kind) + ", 0 is used");
        Write(param, word);
    }

    // The run order: a block after the computed blocks its inputs come from;
    // where blocks feed each other in a ring, the first of them in document
    // order goes first.
    std::vector<std::vector<int>> followers(FBlocks.size());
    // waiting[b] counts the distinct blocks b still waits for, and lastFrom keeps several links
    // from one block from counting twice. If block 3 takes two inputs from block 1, followers[1]
    // holds 3 once and waiting[3] is 1; counted twice, it would never match the followers list.
    std::vector<int> waiting(FBlocks.size(), 0), lastFrom(FBlocks.size(), -1);
    for (std::size_t b = 0; b < FBlocks.size(); ++b) {
        if (!FBlocks[b].Kind) continue;
        for (int p : FBlocks[b].Params) {
            const TParam& param = FParams[p];
            if (param.Root < 0) continue;
            int from = FParams[param.Root].Block;
            // A block fed by itself needs no order: it reads what it left in the cycle before.
            // Sources in blocks not computed need none either, as they do not change during a
            // cycle.
            if (from == static_cast<int>(b) || !FBlocks[from].Kind || lastFrom[from] == int(b))
                continue;
            lastFrom[from] = static_cast<int>(b);
            followers[from].push_back(static_cast<int>(b));
            ++waiting[b];
        }
    }
    // The smallest index comes out first, so blocks keep document order wherever the links allow
    // it.
    std::priority_queue<int, std::vector<int>, std::greater<int>> ready;
    std::vector<bool> done(FBlocks.size(), false);
    for (std::size_t b = 0; b < FBlocks.size(); ++b)
        if (FBlocks[b].Kind && waiting[b] == 0) ready.push(static_cast<int>(b));
    std::size_t next = 0;  // the first block not yet placed, for rings
    std::vector<int> order;
    for (;;) {
        int b = -1;
        while (!ready.empty() && b < 0) {
            b = ready.top();
            ready.pop();
            if (done[b]) b = -1;
        }
        // Nothing is ready, so either all blocks are placed or the rest is held up by a ring. If
        // blocks 0 and 1 feed each other, both wait for 1; 0 is placed here, which frees 1. The
        // input of 0 that comes from 1 then lags one cycle behind.
        if (b < 0) {
            while (next < FBlocks.size() && (done[next] || !FBlocks[next].Kind)) ++next;
            if (next == FBlocks.size()) break;
            b = static_cast<int>(next);
        }
        done[b] = true;
        order.push_back(b);
        for (int f : followers[b])
            if (--waiting[f] == 0 && !done[f]) ready.push(f);
    }

    for (int b : order) {
        const TBlock& block = FBlocks[b];
        void* entry = entries.Entry(*block.Kind);
        if (!entry) {
            *error = std::string(SimLibraryFile(block.Kind->Library)) + " does not export " +
                     block.Kind->Symbol;
            return false;
        }
        TInstance instance;
        // A negative State marks a function of two arguments. With 0 the function still takes
        // three, and the state pointer is null.
        if (block.Kind->State < 0)
            instance.Two = reinterpret_cast<void (*)(void*, void*)>(entry);
        else
            instance.Three = reinterpret_cast<void (*)(void*, void*, void*)>(entry);
        // These pointers stay valid only while FSlots is not resized.
        std::uint32_t* base = FSlots.data();
        instance.In = base + block.In;
        instance.Out = base + block.Out;
        instance.State = block.Kind->State > 0 ? base + block.State : nullptr;
        // Each instance owns the half-open range LinksBegin to LinksEnd of FLinks; an empty range
        // means no linked inputs.
        instance.LinksBegin = static_cast<std::uint32_t>(FLinks.size());
        for (int p : block.Params)
            if (FParams[p].Root >= 0) FLinks.push_back(p);
        instance.LinksEnd = static_cast<std::uint32_t>(FLinks.size());
        FInstances.push_back(instance);
    }
    return true;
}

// Gives the raw 32-bit word, with a float as its bits; the caller needs the parameter's kind to
// make sense of it. Reading through takes one step, as a root holds its own value.
std::uint32_t TSimEngine::Read(const TParam& param) const {
    switch (param.Where) {
        case pwThrough: return Read(FParams[param.Root]);
        case pwElement: {
            float v = TFloatTable::FromSlot(FSlots[param.Slot]).Get(param.Element);
            std::uint32_t word;
            std::memcpy(&word, &v, 4);
            return word;
        }
        // Cycle does not come here: a root that feeds a computed input has been given a kind and a
        // slot.
        case pwText: return 0;
        case pwSlot: break;
    }
    return FSlots[param.Slot];
}

// Takes a word already in the parameter's own kind, so callers convert or parse first. Parameters
// that show a source or plain text have no slot, and for them nothing is written.
void TSimEngine::Write(const TParam& param, std::uint32_t word) {
    switch (param.Where) {
        case pwElement: {
            float v;
            std::memcpy(&v, &word, 4);
            TFloatTable::FromSlot(FSlots[param.Slot]).Set(param.Element, v);
            return;
        }
        case pwSlot:
            if (param.Kind == skFlag)
                TBlockRecord(&FSlots[param.Slot]).SetFlag(0, (word & 0xFF) != 0);
            else
                FSlots[param.Slot] = word;
            return;
        case pwThrough:
        case pwText: return;
    }
}

void TSimEngine::Cycle() {
    for (const TInstance& instance : FInstances) {
        // Inputs are fetched just before their own block runs, not all at the start, so a block
        // sees what earlier blocks computed in this same cycle.
        for (std::uint32_t l = instance.LinksBegin; l < instance.LinksEnd; ++l) {
            const TParam& param = FParams[FLinks[l]];
            const TParam& root = FParams[param.Root];
            Write(param, Convert(Read(root), root.Kind, param.Kind));
        }
        if (instance.Three)
            instance.Three(instance.In, instance.Out, instance.State);
        else
            instance.Two(instance.In, instance.Out);
    }
    // The clock moves last, so all blocks of one cycle work with the same moment.
    FClock.Advance();
}

void TSimEngine::AppendValue(const TParam& param, std::string& out) const {
    // A parameter that reads through is shown with its root's kind and text, so both look the same
    // in the document.
    const TParam& owner = param.Where == pwThrough ? FParams[param.Root] : param;
    if (owner.Where == pwText) {
        // An empty text writes no value element at all, not an empty one.
        if (owner.Text.empty()) return;
        out += "<V>";
        AppendEscaped(owner.Text, out);
        out += "</V>";
        return;
    }
    out += "<V>";
    AppendSlotValue(Read(owner), owner.Kind, out);
    out += "</V>";
}

// Appends to out without clearing it. The fixed text was made once by the builder, so only the
// values differ between calls.
void TSimEngine::WriteDocument(std::string& out) const {
    for (const TSegment& segment : FDocument) {
        out += segment.Text;
        if (segment.Param >= 0) AppendValue(FParams[segment.Param], out);
    }
}

bool TSimEngine::SetParameter(std::string_view block, std::string_view parameter,
                              std::string_view value) {
    std::int64_t blockId, paramId;
    if (!ParseIdentity(block, &blockId) || !ParseIdentity(parameter, &paramId)) return false;
    auto at = FParamIndex.find(paramId);
    if (at == FParamIndex.end()) return false;
    TParam& param = FParams[at->second];
    // A linked input is refused because the next Cycle would overwrite it. An output of a computed
    // block is accepted and keeps the set value until its block writes it again.
    if (FBlocks[param.Block].Id != blockId || param.Root >= 0 || param.Where == pwThrough)
        return false;
    std::uint32_t word;
    // The flag reading is tried first and stored as 1 or 0, the form Build gives such texts; a
    // number is kept just as the request wrote it.
    if (param.Where == pwText) {
        // Nothing tells its kind: any value of one will do.
        if (ParseRequestValue(value, skFlag, &word))
            param.Text = word ? "1" : "0";
        else if (ParseRequestValue(value, skFloat, &word))
            param.Text = value;
        else
            return false;
        return true;
    }
    if (!ParseRequestValue(value, param.Kind, &word)) return false;
    Write(param, word);
    return true;
}
