/*
 * Gives the "CAN Messages I" tab a table built once by MakeCanPageTable, with the speed and
 * steering-angle groups showing message length and scaling.
 */
#include "Can1Page.h"

#include "CanPageTable.h"

namespace {

const PageTable& Can1PageTable() {
    static const PageTable table = MakeCanPageTable({
        .templateId = 201,
        .titleText = 10341,
        .groups = {{4200, 11949, "Speed over CAN"}, {4208, 11957, "Steering angle over CAN"}},
        .showsLengthAndScaling = true,
    });
    return table;
}

} // namespace

CCan1Page::CCan1Page() : CParamPage(Can1PageTable()) {}
