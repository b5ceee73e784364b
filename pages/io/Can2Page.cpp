/*
 * Builds once the brake and emergency-release table; their message length and scaling are read but
 * neither shown nor written.
 */
#include "Can2Page.h"

#include "CanPageTable.h"

namespace {

const PageTable& Can2PageTable() {
    static const PageTable table = MakeCanPageTable({
        .templateId = 202,
        .titleText = 10342,
        .groups = {{4216, 11965, "Brake over CAN"}, {4224, 11973, "Emergency release over CAN"}},
        .showsLengthAndScaling = false,
    });
    return table;
}

} // namespace

CCan2Page::CCan2Page() : CParamPage(Can2PageTable()) {}
