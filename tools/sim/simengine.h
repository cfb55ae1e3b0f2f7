// The simulation engine: a project read from the simulation export, one set
// of records per computed block, the order the blocks run in, the links that
// feed their inputs, and the cycle document written from it all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/sim/simblocks.h"
#include "tools/sim/simclock.h"

class TXMLElement;

// Where the engine finds a block kind's export; null when it is missing.
class TBlockEntries {
  public:
    virtual ~TBlockEntries() = default;
    virtual void* Entry(const TBlockKind& kind) = 0;
};

class TSimEngine {
  public:
    TSimEngine() = default;
    ~TSimEngine();
    TSimEngine(const TSimEngine&) = delete;
    TSimEngine& operator=(const TSimEngine&) = delete;

    // Builds the project from the root "A" element of a simulation export.
    // false with error set (one line, no "sim:") when the export is not one:
    // no block root, a block or parameter without identity, an identity used
    // twice, a source that names no parameter of its block, a missing
    // export. Blocks whose parameters do not fit their slots are named in
    // warnings and not computed.
    bool Build(const TXMLElement& root, TBlockEntries& entries, std::string* error,
               std::vector<std::string>* warnings);

    // Computes every block once with the record as it stands, then moves the
    // clock on by one cycle.
    void Cycle();
    // The cycle document: the block tree with each parameter's identity and
    // value, without line end.
    void WriteDocument(std::string& out) const;
    // Sets the parameter of that identity in that block from a value text;
    // false (nothing changed) for an unknown identity, a parameter whose
    // value comes from a source, or a value that does not fit: a number that
    // is not finite, a time or date the clock cannot show, and for a
    // parameter of no known kind, a text that is neither a flag nor a number.
    bool SetParameter(std::string_view block, std::string_view parameter, std::string_view value);

    TSimClock& Clock() { return FClock; }
    // Blocks computed per cycle.
    std::size_t ComputedCount() const { return FInstances.size(); }

  private:
    enum TWhere : unsigned char {
        pwSlot,     // a record slot of a computed block, or a word of its own
        pwElement,  // one value of a table a record slot points to
        pwThrough,  // a parameter of a block not computed that shows its source
        pwText,     // a parameter nothing gives a kind: its text as the document shows it
    };

    struct TBlock {
        std::int64_t Id = 0;
        std::string Function;
        const TBlockKind* Kind = nullptr;  // null when not computed
        std::vector<int> Params;           // in element order
        std::uint32_t In = 0, Out = 0, State = 0;
    };

    struct TParam {
        std::int64_t Id = 0;
        int Block = 0;
        std::string Name;
        std::string Text;  // the export's value; for pwText the value as the document shows it
        std::string SourceParam, SourceBlock;
        TWhere Where = pwSlot;
        TSlotKind Kind = skFloat;
        bool KindKnown = false;
        bool Input = false;  // an input slot of a computed block
        std::uint32_t Slot = 0;
        int Element = -1;
        int Source = -1;  // as the export names it
        int Root = -1;    // where its value comes from; -1 for itself
    };

    struct TInstance {
        void (*Three)(void*, void*, void*) = nullptr;
        void (*Two)(void*, void*) = nullptr;
        void *In = nullptr, *Out = nullptr, *State = nullptr;
        std::uint32_t LinksBegin = 0, LinksEnd = 0;
    };

    // A piece of the cycle document: fixed text, then the value of a parameter
    // (none for -1).
    struct TSegment {
        std::string Text;
        int Param = -1;
    };
    class TBuilder;

    std::uint32_t Read(const TParam& param) const;
    void Write(const TParam& param, std::uint32_t word);
    void AppendValue(const TParam& param, std::string& out) const;

    TSimClock FClock;
    std::vector<TBlock> FBlocks;
    std::vector<TParam> FParams;
    std::unordered_map<std::int64_t, int> FBlockIndex, FParamIndex;
    std::vector<std::uint32_t> FSlots;
    std::vector<TInstance> FInstances;  // in run order
    std::vector<int> FLinks;            // linked inputs of the instances, by instance
    std::vector<TSegment> FDocument;
    std::vector<std::uint32_t> FTables;  // tables the engine made, as slot words
};
