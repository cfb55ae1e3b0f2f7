#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/testname.h"

// Step responses from a zero state of K (1 + 1/(Ti s) + Ti Td s / (Ti Td s / 8 + 1)) under
// the backward difference, from scipy.signal (reference.py): what the
// velocity-form controllers' increments add up to.
struct TControllerReference {
    float K, Ti, Td, Dt, X;
    std::vector<double> Response;
};

inline const std::vector<TControllerReference>& ControllerReferences() {
    static const std::vector<TControllerReference> rows = {
        {2,
         10,
         0.5,
         1,
         1,
         {8.35384615, 4.76686391, 3.51033227, 3.1501278, 3.13466454, 3.25179405, 3.41992079,
          3.60766184, 3.80294686, 4.00113341, 4.20043593, 4.40016766}},
        {1, 4, 0, 1, 0.5, {0.625, 0.75, 0.875, 1, 1.125, 1.25, 1.375, 1.5}},
        {0.5,
         20,
         2,
         0.5,
         2,
         {8.29772727, 7.66157025, 7.08551841, 6.56410764, 6.09237058, 5.66579144, 5.28026495,
          4.93205904, 4.61778095, 4.33434632, 4.0789512, 3.84904654}},
        {-1.5,
         6,
         1,
         2,
         1,
         {-5.27272727, -3.39256198, -3.243426, -3.56638891, -4.01810607, -4.50493802, -5.00134673,
          -5.50036729, -6.00010017, -6.50002732}},
    };
    return rows;
}

inline std::ostream& operator<<(std::ostream& os, const TControllerReference& row) {
    return os << "K " << row.K << " Ti " << row.Ti << " Td " << row.Td << " dt " << row.Dt << " x "
              << row.X;
}

// A reference row's name: its settings.
inline std::string ReferenceName(const TControllerReference& r) {
    return RowName("K", r.K, "_Ti", r.Ti, "_Td", r.Td, "_dt", r.Dt, "_x", r.X);
}
