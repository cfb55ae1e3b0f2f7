#pragma once

#include <string>
#include <utility>
#include <vector>

// Outcome of a load or a pass: empty Error means success; otherwise Error is
// one line naming what failed.
struct TResult {
    std::string Error;
    // Lines for the user about what a successful run left out.
    std::vector<std::string> Warnings;

    bool Ok() const { return Error.empty(); }
    static TResult Success() { return {}; }
    static TResult Failure(std::string error) { return {std::move(error), {}}; }
};
