#pragma once
// The shape the three CAN message pages share. A CAN message definition is eight parameters from
// its first key: identifier, bit mask, scaling, data block length, offset in message, receive
// raster, message length and the enable switch. A page shows one or two definitions, each in a
// group box with its enable box; the short pages leave out message length and scaling, which are
// still read with the others but never written.
#include "ParamPageTable.h"

#include <vector>

struct CanMessageGroup {
    int firstKey;
    UINT title;
    const char* templateTitle;
};

struct CanPageLayout {
    int templateId;
    UINT titleText;
    std::vector<CanMessageGroup> groups; // the upper group first; at most two
    bool showsLengthAndScaling;
};

PageTable MakeCanPageTable(const CanPageLayout& layout);
