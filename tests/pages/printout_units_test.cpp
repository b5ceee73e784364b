// The units of the parameter printout: a unit printed after a value or a row of curve points is
// the unit of that parameter in the parameter database, as the page's unit label shows it.
#include "DampingPages.h"
#include "IoPages.h"
#include "SheetPages.h"
#include "page_fixture.h"

namespace {

class PrintoutUnits : public PageTest {
  protected:
    PrintoutUnits() {
        RegisterIoPages();
        RegisterDampingPages();
    }

    // The unit text of a number's or a curve axis's format.
    static std::string UnitOfFormat(int format) {
        BYTE code = 0;
        EXPECT_TRUE(g_ParamDatabase.GetUnitId(format, &code)) << format;
        return TextOf(kUnitTextBase + code);
    }

    static std::string ParameterUnit(const PageTable& table, const ReportLine& line) {
        if (line.kind == LineKind::CurveRow) {
            const CurveRec curve = DbCurve(line.key);
            const int formats[] = {curve.Val_Format_Dim1, curve.Val_Format_Dim2, curve.Val_Format_Dim3};
            return UnitOfFormat(formats[line.axis]);
        }
        for (const PageField& field : table.fields) {
            if (field.control == line.control) {
                NumValueRec value;
                EXPECT_TRUE(g_ParamDatabase.GetNumValue(field.key, &value, nullptr)) << field.key;
                return UnitOfFormat(value.Val_Format);
            }
        }
        ADD_FAILURE() << "no field shows control " << line.control;
        return {};
    }
};

TEST_F(PrintoutUnits, EveryFixedUnitOfEveryPageIsTheParametersOwn) {
    int checked = 0;
    for (const SheetPageInfo& info : kSheetPages) {
        const PageFactory factory = GetPageFactory(info.page);
        ASSERT_NE(factory, nullptr) << info.className;
        const std::unique_ptr<CParamPage> page(factory());
        const PageTable& table = page->Table();
        for (const ReportLine& line : table.report) {
            const bool hasUnit = (line.kind == LineKind::Value || line.kind == LineKind::CurveRow) &&
                                 line.unit != 0 && line.unit != kParameterUnit;
            if (hasUnit) {
                EXPECT_EQ(TextOf(line.unit), ParameterUnit(table, line))
                    << info.className << ", line " << TextOf(line.label);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

} // namespace
