/*
 * Builds once a single-group table for the reverse signal, using only the upper group's ids and
 * positions.
 */
#include "Can3Page.h"

#include "CanPageTable.h"

namespace {

const PageTable& Can3PageTable() {
    static const PageTable table = MakeCanPageTable({
        .templateId = 203,
        .titleText = 10346,
        .groups = {{4232, 11981, "Reverse signal over CAN"}},
        .showsLengthAndScaling = false,
    });
    return table;
}

} // namespace

CCan3Page::CCan3Page() : CParamPage(Can3PageTable()) {}
