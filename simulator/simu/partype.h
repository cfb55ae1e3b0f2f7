#pragma once

#include <cstdint>

namespace simu {

// Value types of watch items and of controller parameters, one set of codes
// for both: a binding joins an item only to a parameter of its own type.
enum TParType : std::int32_t {
    ptBool = 0,
    ptInt = 1,
    ptFloat = 2,
    ptTime = 3,
    ptDate = 4,
};

}  // namespace simu
