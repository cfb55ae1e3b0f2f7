#pragma once

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "translator/result.h"
#include "translator/runoutputs.h"

class TProject;

// One copy of a value across the controller network.
struct TTransfer {
    int32_t Length = 0;
    int32_t SourceNet = 0;
    int32_t SourceAddress = 0;
    int32_t DestNet = 0;
    int32_t DestAddress = 0;
    bool operator==(const TTransfer&) const = default;
};

// The copies the master works through, kept in the order (source network
// number, destination network number, source address). Copies into the
// master that continue each other on both sides merge into one, up to
// Quant bytes.
class TTransferTable {
  public:
    // quant 0 merges nothing.
    void SetMaster(int32_t netNum, int32_t quant) {
        FMasterNet = netNum;
        FQuant = quant;
    }
    // Inserts after the last copy that sorts before it (so in front of any
    // copy with the same key), merging with the copies before it while they
    // continue each other.
    void Add(TTransfer copy);
    std::size_t GetCount() const { return FRecords.size(); }
    std::vector<TTransfer> Records() const { return {FRecords.begin(), FRecords.end()}; }
    // The count and the 7-byte records; fails when the count field cannot
    // hold the number of copies.
    TResult Write(std::ostream& out) const;

  private:
    struct TOrder {
        bool operator()(const TTransfer& a, const TTransfer& b) const;
    };
    bool CanMerge(const TTransfer& added, const TTransfer& kept) const;

    std::multiset<TTransfer, TOrder> FRecords;
    int32_t FMasterNet = 0;
    int32_t FQuant = 0;
};

// Adds, device by device, every copy that a device and the blocks below it
// need: parameters fed from another device and the cells of its lists'
// remote entries. A copy whose either end has no address is left out.
void AddTransfers(TTransferTable& table, const TProject& project);

// Writes prefix + "t.bin" when the project has a master: the master's
// NETINFOS zero bytes, then the table of every device's copies.
TResult WriteTransferFile(TRunOutputs& outputs, const TProject& project,
                          const std::string& prefix);
