#pragma once
// Values decoded from a MOR block, a KELM image or a parameter file, kept apart from the tables
// until everything decoded, so that a refused input changes nothing.
#include "ParamFile.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct PendingCurve {
    std::string x;
    std::string y;
    std::optional<std::string> z; // nothing: the Z list stays
};

struct PendingValues {
    std::map<int, double> numbers;      // by value reference
    std::map<int, std::string> strings; // by value reference
    std::map<int, PendingCurve> curves; // by value reference
    std::set<int> clearedOwners;        // blocks whose changed flag the store clears
    std::vector<ParameterFileRefusal> outsideLimits; // file lines taken with values outside the limits
};
