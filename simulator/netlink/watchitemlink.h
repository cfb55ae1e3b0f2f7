#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace simu {

// What the value bindings need of a watch item of the simulated project.
// The project model's items provide it; tests use plain records.
class TWatchItemLink {
  public:
    virtual ~TWatchItemLink() = default;
    // The item's NAME; nullptr when it has none.
    virtual const char* GetName() const = 0;
    // 0 BOOL, 1 INT, 2 FLOAT, 3 TIME, 4 DATE.
    virtual std::int32_t GetTypeCode() const = 0;
    virtual bool IsInput() const = 0;
    // The value as the watch tree shows it; none when the engine gave none.
    virtual std::optional<std::string> GetValueText() const = 0;
    // Hands a value taken from a controller to the engine; false when refused.
    virtual bool SetValueText(const std::string& text) = 0;
};

}  // namespace simu
