// The General III page: the curve set of the joint type chosen on the General page, kept per set
// until stored, and the order of the x points.
#include "GeneralIIIPage.h"
#include "page_fixture.h"

#include <QApplication>

namespace {

// These are the page's two voltage edits and two pressure edits, in the order the printout lists
// them, for example 0.5, 4.5, 0, 200 for joint type 1.
const std::vector<int> kPressure{1669, 1670, 1672, 1673};
// These are the seven y points of curve 98, from first to last.
const std::vector<int> kValveY{1729, 1730, 1478, 1479, 1480, 1481, 1482};
const std::vector<int> kAngles{1513, 1518, 1519, 1520, 1514, 1515, 1516, 1517};

class GeneralIIIPage : public PageTest {
  protected:
    std::vector<std::string> Texts(CParamPage& page, const std::vector<int>& ids) {
        std::vector<std::string> texts;
        for (int id : ids) {
            texts.push_back(Text(page, id).toStdString());
        }
        return texts;
    }
    // Comes back to the page as the sheet does when its tab is chosen again.
    static void ShowAgain(CParamPage& page) { page.Activate(); }
};

// Joint type 1 fills the edits from its own set. The tooltip of 1668 joins the ranges of two
// points on two lines, and 1730 shows its range in the row's three decimals.
TEST_F(GeneralIIIPage, ShowsTheSetOfTheJointType) {
    g_JointType = 1;
    auto page = OpenPage<CGeneralIIIPage>();
    EXPECT_EQ(page->ShownJointType(), 1);
    EXPECT_EQ(Texts(*page, kPressure), (std::vector<std::string>{"0.5", "4.5", "0", "200"}));
    EXPECT_EQ(Text(*page, 1729), "6.000");
    EXPECT_EQ(Text(*page, 1522), "0.98");
    EXPECT_EQ(LabelText(*page, 1738), "PLWD3.1/7.4");
    EXPECT_EQ(LabelText(*page, 1671), "Volts");
    EXPECT_EQ(page->GetDlgItem(1668)->toolTip(),
              "Range: (Minimum: 0.0  Maximum: 5.0)\nRange: (Minimum: 0  Maximum: 250)");
    EXPECT_EQ(page->GetDlgItem(1730)->toolTip(), "Range: (Minimum: 0.000  Maximum: 100.000)");
}

// Edits of every set are kept when the joint type changes and stored together.
TEST_F(GeneralIIIPage, KeepsTheEditsOfEachSetUntilStored) {
    // Trace: 14.000 typed into 1730 under set 1 survives a visit to set 2 and is written as the
    // second y point of curve 98. Only 98 is marked, and a second store without a new edit leaves
    // it unmarked.
    g_JointType = 1;
    auto page = OpenPage<CGeneralIIIPage>();
    Type(*page, 1730, "14.000");
    g_JointType = 2;
    ShowAgain(*page);
    EXPECT_EQ(page->ShownJointType(), 2);
    EXPECT_EQ(LabelText(*page, 1738), "PLW12.8");
    g_JointType = 1;
    ShowAgain(*page);
    EXPECT_EQ(Text(*page, 1730), "14.000");
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbCurve(98).Val_Data_Dim2, "6.000;14.000;26.000;41.000;61.000;81.000;96.000;");
    EXPECT_TRUE(Changed(98));
    for (int key : {59, 67, 77, 99, 103, 104, 128, 129}) {
        EXPECT_FALSE(Changed(key)) << key;
    }
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(98)) << "a stored curve is not written again unless edited again";
    Type(*page, 1730, "15.000");
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbCurve(98).Val_Data_Dim2, "6.000;15.000;26.000;41.000;61.000;81.000;96.000;");
    EXPECT_TRUE(Changed(98));
}

// 0xFF has no set, so ShownJointType reports 0 and the edit keeps the 1.0 typed under the earlier
// set.
TEST_F(GeneralIIIPage, AJointTypeWithoutASetChangesNothing) {
    auto page = OpenPage<CGeneralIIIPage>();
    Type(*page, 1669, "1.0");
    g_JointType = 0xFF;
    ShowAgain(*page);
    EXPECT_EQ(page->ShownJointType(), 0);
    EXPECT_EQ(Text(*page, 1669), "1.0");
}

// Without a set of its own the page has no curves to print unless it shows its edits.
TEST_F(GeneralIIIPage, APrintoutWithoutAJointTypesSet) {
    // An unopened page with no set returns false and leaves the report as it was. A page loaded
    // under set 1 still prints its edits after the joint type becomes 0xFF.
    g_JointType = 0xFF;
    CGeneralIIIPage unopened;
    std::string report = "kept";
    EXPECT_FALSE(unopened.AppendReport(report));
    EXPECT_EQ(report, "kept");
    g_JointType = 1;
    auto page = OpenPage<CGeneralIIIPage>();
    g_JointType = 0xFF;
    EXPECT_TRUE(page->AppendReport(report));
    EXPECT_NE(report.find("\r\n\t\t0.5\t4.5\tVolts\r\n\t\t0\t200\tbar\r\n"), std::string::npos) << report;
}

struct OrderCase {
    const char* name;
    std::vector<std::pair<int, const char*>> entries;
    // This is the id of the edit expected to hold the focus after the refusal.
    int refused; // 0: accepted
};

class GeneralIIIOrder : public GeneralIIIPage, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(GeneralIIIOrder, XPointsKeepTheirOrder) {
    const OrderCase& c = GetParam();
    auto page = OpenPage<CGeneralIIIPage>();
    // The page is shown and made the active window so that the focus moved by a refusal can be
    // read back through focusWidget.
    page->show();
    QApplication::setActiveWindow(page.get());
    for (const auto& [id, text] : c.entries) {
        Type(*page, id, text);
    }
    EXPECT_EQ(page->ValidateAll(), c.refused == 0);
    if (c.refused != 0) {
        EXPECT_EQ(QApplication::focusWidget(), EditOf(*page, c.refused));
        EXPECT_EQ(m_ui.Beeps(), 1);
    }
}

// Equal voltages pass but equal angles are refused. A falling damping value typed into 1679 is
// reported at 1677, not at the edit typed into. 5.1 and 2.01 are refused by the range check alone.
INSTANTIATE_TEST_SUITE_P(
    Rows, GeneralIIIOrder,
    ::testing::Values(OrderCase{"EqualVoltagesPass", {{1669, "2.0"}, {1670, "2.0"}}, 0},
                      OrderCase{"FallingVoltagesAreRefused", {{1669, "3.0"}, {1670, "2.0"}}, 1669},
                      OrderCase{"VoltageOutOfRange", {{1670, "5.1"}}, 1670},
                      OrderCase{"EqualDampingValuesPass", {{1677, "25.0"}}, 0},
                      OrderCase{"FallingDampingIsRefused", {{1679, "5.0"}}, 1677},
                      OrderCase{"EqualAnglesAreRefused", {{1519, "20.0"}}, 1519},
                      OrderCase{"FactorOutOfRange", {{1528, "2.01"}}, 1528}),
    [](const auto& info) { return std::string(info.param.name); });

// Leaving 1669 at 4.9, above its neighbour's 4.5, does not beep, so the order of x points is
// checked only by ValidateAll. Leaving 1673 at 251 beeps once and takes the focus back.
TEST_F(GeneralIIIPage, XPointsAreNotCheckedWhenLeftButYPointsAre) {
    auto page = OpenPage<CGeneralIIIPage>();
    Type(*page, 1669, "4.9");
    MoveFocus(*page, 1669, 1670);
    EXPECT_EQ(m_ui.Beeps(), 0);
    Type(*page, 1673, "251");
    MoveFocus(*page, 1673, 1670);
    EXPECT_EQ(m_ui.Beeps(), 1);
    EXPECT_EQ(QApplication::focusWidget(), EditOf(*page, 1673));
}

// Values reloaded from the database keep their stored text, such as 1.0000 and 2, until a point is
// typed. Then only that point is reformatted, with 6.5 becoming 6.500, while the others are
// written back as the database had them.
TEST_F(GeneralIIIPage, ReloadShowsTheDatabasesSetAndForgetsTheEdits) {
    g_JointType = 1;
    auto page = OpenPage<CGeneralIIIPage>();
    Type(*page, 1729, "7.000");
    ASSERT_TRUE(g_ParamDatabase.SetCurve(98, "0;10;25;40;60;80;100;", "1.0000;2;3;4;5;6;7;", FALSE));
    EXPECT_TRUE(page->ReloadValues());
    EXPECT_EQ(Texts(*page, kValveY),
              (std::vector<std::string>{"1.000", "2.000", "3.000", "4.000", "5.000", "6.000", "7.000"}))
        << "points show in the row's decimals";
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(98)) << "points the user did not touch are not written back";
    EXPECT_EQ(DbCurve(98).Val_Data_Dim2, "1.0000;2;3;4;5;6;7;");
    Type(*page, 1729, "6.5");
    EXPECT_TRUE(page->StoreValues());
    EXPECT_TRUE(Changed(98));
    EXPECT_EQ(DbCurve(98).Val_Data_Dim2, "6.500;2;3;4;5;6;7;") << "a typed point in the row's decimals";
}

// Without a load, ValidateAll and StoreValues succeed without marking 59, and the printout takes
// the curves of the current joint type straight from the database.
TEST_F(GeneralIIIPage, APageNeverOpenedPrintsTheCurvesOfTheJointType) {
    CGeneralIIIPage page;
    ClearChanged();
    EXPECT_TRUE(page.ValidateAll());
    EXPECT_TRUE(page.StoreValues());
    EXPECT_FALSE(Changed(59));
    std::string report;
    EXPECT_TRUE(page.AppendReport(report));
    const std::string stars(76, '*');
    const std::string starLines = stars + "\r\n" + stars + "\r\n";
    EXPECT_EQ(report, "\r\n\r\n" + starLines + "\r\n\t\t\tGeneral III\r\n\r\n" +
                          "Base function pressure sensor:\r\n\t\t0.5\t4.5\tVolts\r\n\t\t0\t250\tbar\r\n\r\n"
                          "\r\nBase function of proportional ventil:"
                          "\r\n\t\t0.0\t10.0\t25.0\t40.0\t60.0\t80.0\t100.0\t%"
                          "\r\n\t\t5.000\t12.500\t25.000\t40.000\t60.000\t80.000\t95.000\t%\r\n\r\n"
                          "\r\nLinearisation of damping curve:"
                          "\r\n\t\t0.0\t5.0\t10.0\t20.0\t30.0\t40.0\t50.0\t55.0\tDegrees"
                          "\r\n\t\t1.00\t1.00\t0.95\t0.90\t0.85\t0.80\t0.75\t0.70\r\n\r\n\r\n\r\n" +
                          starLines);
}

// 199 is printed though it was never stored, so a loaded page prints its edits rather than the
// database's 200.
TEST_F(GeneralIIIPage, ALoadedPagePrintsItsEdits) {
    g_JointType = 1;
    auto page = OpenPage<CGeneralIIIPage>();
    Type(*page, 1673, "199");
    std::string report;
    EXPECT_TRUE(page->AppendReport(report));
    EXPECT_NE(report.find("\r\n\t\t0.5\t4.5\tVolts\r\n\t\t0\t199\tbar\r\n"), std::string::npos) << report;
}

// Key 99 is given the parent block 9999, which makes 1729 read-only only while set 2 is shown.
// ShowAgain under set 1 makes it editable again, so the read-only state follows the shown set.
TEST_F(GeneralIIIPage, TheShownSetsCurvesDecideWhatMayBeEdited) {
    ReopenChanged("UPDATE Param_Description SET P_Subkey = 9999 WHERE P_Key = 99;");
    g_JointType = 2;
    auto page = OpenPage<CGeneralIIIPage>();
    EXPECT_TRUE(EditOf(*page, 1729)->isReadOnly());
    EXPECT_FALSE(EditOf(*page, 1669)->isReadOnly());
    g_JointType = 1;
    ShowAgain(*page);
    EXPECT_FALSE(EditOf(*page, 1729)->isReadOnly());
}

} // namespace
