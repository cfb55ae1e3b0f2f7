#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "simulator/netlink/watchitemlink.h"
#include "simulator/simu/listitem.h"
#include "simulator/simu/simu.h"

namespace simu {

// A watch item of the simulated project as the value bindings see it: its
// value is the one the engine's last step gave, and a value taken from a
// controller goes to the engine.
class TSimuWatchItem : public TWatchItemLink {
  public:
    // Neither is owned; both must outlive the link.
    TSimuWatchItem(TSimu& simu, const TListItem& item) : FSimu(simu), FItem(item) {}

    const char* GetName() const override { return FItem.GetName(); }
    std::int32_t GetTypeCode() const override { return FItem.GetTypeCode(); }
    bool IsInput() const override { return FItem.IsInput(); }
    std::optional<std::string> GetValueText() const override;
    bool SetValueText(const std::string& text) override;

    const TListItem& GetItem() const { return FItem; }

  private:
    TSimu& FSimu;
    const TListItem& FItem;
};

}  // namespace simu
