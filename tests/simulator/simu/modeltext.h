// Documents for the model and link tests, built from the parts an export or
// the engine writes.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "simulator/simu/simu.h"

// The header the editor writes in front of an export.
inline const std::string kExportHeader = "<?xml version='1.0' encoding='Windows-1251' ?>\n";

inline std::unique_ptr<simu::TAlgoBlock> ReadModelText(const std::string& text,
                                                      std::string* error = nullptr) {
    std::istringstream in(text);
    return simu::ReadModel(in, error);
}

// A project with one block holding one watch list made of items.
inline std::string OneListProject(const std::string& items) {
    return kExportHeader +
           "<A>\n<I>1</I>\n<A>\n<I>2</I>\n<P>\n<I>3</I>\n<V>1</V></P></A>\n<L>\n<N>__WATCH</N>" +
           items + "</L>\n<N>Group</N></A>";
}

inline std::string FixturePath(const std::string& name) {
    return std::string(TOVALIK_SIMLINK_FIXTURES) + "/" + name;
}
