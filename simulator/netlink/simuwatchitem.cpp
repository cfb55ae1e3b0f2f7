/*
 * Passes values between a watch item and the engine, with null text from the engine becoming an
 * empty optional.
 */
#include "simulator/netlink/simuwatchitem.h"

namespace simu {

std::optional<std::string> TSimuWatchItem::GetValueText() const {
    const char* text = FSimu.GetItemText(FItem);
    if (text == nullptr) return std::nullopt;
    return std::string(text);
}

bool TSimuWatchItem::SetValueText(const std::string& text) {
    return FSimu.SetItemValue(FItem, text.c_str());
}

}  // namespace simu
