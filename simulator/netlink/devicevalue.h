#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "simulator/netlink/devicetable.h"
#include "simulator/netprotocol/netprotocol.h"

namespace simu {

// A watch item's link to controller parameters, and the conversions between
// watch value texts and controller bytes.

// One end of a binding: a parameter of a scanned device. The device number
// and the names are kept beside the references so that the binding can be
// found again in the tables of a later scan.
struct TBindRef {
    TDevice* Device = nullptr;
    TDeviceList* List = nullptr;
    TDevicePar* Par = nullptr;
    std::uint32_t Number = 0;
    std::string ListName;
    std::string ParName;

    bool IsComplete() const { return Device != nullptr && List != nullptr && Par != nullptr; }
    void Set(TDevice* device, TDeviceList* list, TDevicePar* par);
    void Clear() { *this = TBindRef(); }
    // "label . list . parameter"; empty when not complete.
    std::string GetText() const;
};

// Where a watch item takes its value from and puts it to, and what was last
// written to the put-to parameter.
struct TItemBinding {
    TBindRef Take;
    TBindRef Put;
    bool LastBool = false;
    std::int32_t LastInt = 0;
    float LastFloat = 0;
};

// Bytes a value of the type takes in controller memory: BOOL 1, INT, TIME
// and DATE 2, FLOAT 4.
std::uint16_t DeviceValueSize(std::int32_t type);

// Controller bytes as a watch value text: BOOL "1"/"0", INT unsigned
// decimal, FLOAT fixed with 6 decimals, TIME hh:mm, DATE dd/mm. Empty when
// fewer bytes than the type takes are given.
std::string FormatDeviceValue(std::int32_t type, const std::uint8_t* data, std::size_t length);

// The read of the take-from parameter; 0 (nothing built) without a
// complete take-from binding. `length` is the data the reply carries.
std::size_t MakeTakeRequest(const TItemBinding& binding, std::int32_t type, TNetProtocol& protocol,
                            std::uint16_t& length);

enum class TPutResult {
    Request,     // a write was built
    Unchanged,   // the controller has this value already
    NoBinding,   // no complete put-to binding
    Unreadable,  // the value text is missing or not a value of the type
    OutOfRange,  // the value does not fit the controller's 16 bits
};

// The write of a watch value to the put-to parameter when it differs from
// the last one written, or always with `force`. A write marks the device
// written and remembers the value; `size` is then the request's size.
TPutResult MakePutRequest(TItemBinding& binding, std::int32_t type, const char* value, bool force,
                          TNetProtocol& protocol, std::size_t& size);

}  // namespace simu
