#pragma once

#include <string>
#include <utility>

// Outcome of a load or a pass: empty Error means success; otherwise Error is
// one line naming what failed.
struct TResult {
    std::string Error;

    bool Ok() const { return Error.empty(); }
    static TResult Success() { return {}; }
    static TResult Failure(std::string error) { return {std::move(error)}; }
};
