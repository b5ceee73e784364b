/*
 * Builds, once, the parameter table behind the pulse page: ten numeric parameters shown as label,
 * edit and unit rows in three group boxes, under one check box. Almost every per-parameter list of
 * the table is generated from the kValues rows, so a parameter is added there and in Controls()
 * together. The table also ties the check box to a bit of flag word 1020 and makes it enable or
 * disable every parameter control and the group boxes. CPulsePage only passes the finished table
 * to CParamPage.
 */
#include "PulsePage.h"

namespace {

// One parameter of the page: its label with text, its edit and its unit label, in key order.
struct PulseValue {
    // key is the parameter number; label, edit and unit are control ids that must match entries in
    // Controls(), and text is the string id the table gives the label.
    int key;
    int label;
    UINT text;
    int edit;
    int unit;
};
// Rows are in key order 144 to 153, not screen order; the report list below follows the screen
// instead, so key 148 (the row at y 19) comes first there.
const PulseValue kValues[] = {
    {144, 1844, 11743, 1845, 1846}, {145, 1838, 11744, 1839, 1840}, {146, 1853, 11745, 1854, 1855},
    {147, 1856, 11746, 1857, 1858}, {148, 1832, 11747, 1833, 1834}, {149, 1847, 11748, 1848, 1849},
    {150, 1835, 11749, 1836, 1837}, {151, 1862, 11750, 1861, 1863}, {152, 1850, 11751, 1852, 1851},
    {153, 1841, 11752, 1842, 1843},
};

// Rows sit 14 units apart in each box, with the label at x 26, the edit at 262 and 2 units higher
// than its label, and the unit at 298. The check box spans x 7 to 16, just left of the boxes at
// 18. The ids must match kValues, because fields and checks are attached by id.
std::vector<PageControl> Controls() {
    return {
        {1830, ControlKind::CheckBox, {7, 5, 9, 10}},
        {1831, ControlKind::GroupBox, {18, 5, 340, 72}, "Pressure pulse function"},
        {1832, ControlKind::Label, {26, 19, 230, 8}, "{148}"},
        {1833, ControlKind::Edit, {262, 17, 32, 12}},
        {1834, ControlKind::Label, {298, 19, 50, 8}, "Grad"},
        {1835, ControlKind::Label, {26, 33, 230, 8}, "{150}"},
        {1836, ControlKind::Edit, {262, 31, 32, 12}},
        {1837, ControlKind::Label, {298, 33, 50, 8}, "Volt"},
        {1838, ControlKind::Label, {26, 47, 230, 8}, "{145}"},
        {1839, ControlKind::Edit, {262, 45, 32, 12}},
        {1840, ControlKind::Label, {298, 47, 50, 8}, "km/h/s"},
        {1841, ControlKind::Label, {26, 61, 230, 8}, "{153}"},
        {1842, ControlKind::Edit, {262, 59, 32, 12}},
        {1843, ControlKind::Label, {298, 61, 50, 8}, "km/h"},
        {1859, ControlKind::GroupBox, {18, 81, 340, 72}, "Pressure pulse"},
        {1844, ControlKind::Label, {26, 95, 230, 8}, "{144}"},
        {1845, ControlKind::Edit, {262, 93, 32, 12}},
        {1846, ControlKind::Label, {298, 95, 50, 8}, "Grad"},
        {1847, ControlKind::Label, {26, 109, 230, 8}, "{149}"},
        {1848, ControlKind::Edit, {262, 107, 32, 12}},
        {1849, ControlKind::Label, {298, 109, 50, 8}, "Grad"},
        {1850, ControlKind::Label, {26, 123, 230, 8}, "{152}"},
        {1852, ControlKind::Edit, {262, 121, 32, 12}},
        {1851, ControlKind::Label, {298, 123, 50, 8}, "s"},
        {1862, ControlKind::Label, {26, 137, 230, 8}, "{151}"},
        {1861, ControlKind::Edit, {262, 135, 32, 12}},
        {1863, ControlKind::Label, {298, 137, 50, 8}, "s"},
        {1860, ControlKind::GroupBox, {18, 157, 340, 44}, "Hold test"},
        {1853, ControlKind::Label, {26, 171, 230, 8}, "{146}"},
        {1854, ControlKind::Edit, {262, 169, 32, 12}},
        {1855, ControlKind::Label, {298, 171, 50, 8}, "Grad/s"},
        {1856, ControlKind::Label, {26, 185, 230, 8}, "{147}"},
        {1857, ControlKind::Edit, {262, 183, 32, 12}},
        {1858, ControlKind::Label, {298, 185, 50, 8}, "km/h"},
    };
}

const PageTable& PulsePageTable() {
    // The table is built in a lambda so the loops can fill its lists. As a function-local static
    // it is built on the first call and then shared by every page instance.
    static const PageTable table = [] {
        PageTable t{
            .templateId = 214,
            .titleText = 10717,
            .controls = Controls(),
            .fields = {},
            .storeOrder = {},
            .texts = {{1831, 10720}, {1859, 10719}, {1860, 10718}},
            .units = {},
            .labelTable = {},
            .labelTools = {},
            .editTips = true,
            .checks = {},
            .enableRules = {{{1830}, {}}},
            .report =
                {
                    {LineKind::Value, 11747, 1833, kParameterUnit},
                    {LineKind::Value, 11749, 1836, kParameterUnit},
                    {LineKind::Value, 11744, 1839, kParameterUnit},
                    {LineKind::Value, 11752, 1842, kParameterUnit},
                    {LineKind::Value, 11743, 1845, kParameterUnit},
                    {LineKind::Value, 11748, 1848, kParameterUnit},
                    {LineKind::Value, 11751, 1852, kParameterUnit},
                    {LineKind::Value, 11750, 1861, kParameterUnit},
                    {LineKind::Value, 11745, 1854, kParameterUnit},
                    {LineKind::Value, 11746, 1857, kParameterUnit},
                },
        };
        // For each parameter the loop adds a numeric field binding the key to its edit, the label
        // text, the unit label bound to the key, a label-table and label-tool entry, and a check
        // on the edit. It also adds the row's three controls to the check box's enable rule.
        for (const PulseValue& value : kValues) {
            t.fields.push_back({FieldKind::Number, value.key, value.edit});
            t.texts.push_back({value.label, value.text});
            t.units.push_back({value.unit, {value.key}});
            t.labelTable.push_back({value.label, value.text});
            t.labelTools.push_back({value.label, {{value.key}}});
            t.checks.push_back({value.edit});
            t.enableRules[0].controls.insert(t.enableRules[0].controls.end(),
                                             {value.label, value.edit, value.unit});
        }
        // A second pass puts all text labels first and all unit labels after them in the label
        // table. This is the grouping the other pages' tables use; unit entries carry text 0 and
        // the key instead.
        for (const PulseValue& value : kValues) {
            t.labelTable.push_back({value.unit, 0, {value.key}});
        }
        // The check box follows bit 0x0008 of flag word 1020.
        t.fields.push_back({FieldKind::Flag, 1020, 0, {{1830, 0x0008, 1024, 0}}});
        // The group boxes go last in the label table and are switched with the edits, while the
        // check box itself stays out of its own rule so it can be ticked again.
        t.labelTable.insert(t.labelTable.end(), {{1831, 10720}, {1859, 10719}, {1860, 10718}});
        t.enableRules[0].controls.insert(t.enableRules[0].controls.end(), {1831, 1859, 1860});
        return t;
    }();
    return table;
}

} // namespace

CPulsePage::CPulsePage() : CParamPage(PulsePageTable()) {}
