// The Errors page: one set of controls for 30 error types, switched by the list; the page keeps
// every type's settings and writes back the types that changed.
#include "ErrorPage.h"
#include "page_fixture.h"

#include <QApplication>
#include <QWheelEvent>

namespace {

// A row of 76 stars; two such rows frame the printout.
const std::string kStars(76, '*');
const std::string kStarLines = kStars + "\r\n" + kStars + "\r\n";

// Fixture for the Errors page: a helper that switches the shown type, and one that builds SQL to
// change a parameter's value row.
class ErrorPage : public PageTest {
  protected:
    // setCurrentIndex alone does not emit QComboBox::activated, which Qt sends only on user
    // interaction. Emitting it here runs the page's handler for a user's choice.
    static void Choose(CErrorPage& page, int type) {
        auto* list = qobject_cast<QComboBox*>(page.GetDlgItem(1138));
        ASSERT_NE(list, nullptr);
        list->setCurrentIndex(type);
        emit list->activated(type);
    }
    // Builds an UPDATE of the Val_Num row that the key's P_DataRef points to. ReopenChanged runs
    // it to alter one parameter's limits.
    static std::string SqlOfValue(int key, const std::string& set) {
        return "UPDATE Val_Num SET " + set +
               " WHERE Val_Ref = (SELECT P_DataRef FROM Param_Description WHERE P_Key = " +
               std::to_string(key) + ");";
    }
};

TEST_F(ErrorPage, TheListNamesEveryTypeAsAnError) {
    auto page = OpenPage<CErrorPage>();
    auto* list = qobject_cast<QComboBox*>(page->GetDlgItem(1138));
    // The list holds 30 types and shows the first when the page opens.
    ASSERT_EQ(list->count(), 30);
    EXPECT_EQ(list->currentIndex(), 0);
    // The texts are compared as they stand, including the blank in item 13 and the lower-case
    // start of item 20.
    const std::pair<int, const char*> names[] = {
        {0, "Bending angle sensor error"},
        {13, "Checksum error "},
        {15, "Battery voltage error"},
        {20, "pressure sensor cylinder 2 error"},
        {21, "Pressure comparison error"},
        {24, "Pressure in cylinder 2 to high error"},
        {25, "Error 26 error"},
        {29, "Error 30 error"},
    };
    for (const auto& [type, name] : names) {
        EXPECT_EQ(list->itemText(type), name);
    }
}

// Each type shows its own values; edits survive a switch; a store writes whole only the types that
// changed, and mask bits that have no box keep their value.
TEST_F(ErrorPage, SwitchingKeepsTheEditsAndTheStoreWritesTheChangedTypes) {
    // 0x211 sets bits 0, 4 and 9 of type 0's mask at key 2114. The page must show boxes 1604 and
    // 1608 checked; bit 9 has no box and must survive the store.
    SetDbValue(2114, 0x211);
    auto page = OpenPage<CErrorPage>();
    EXPECT_EQ(Text(*page, 1628), "1.0");
    EXPECT_TRUE(Checked(*page, 1604));
    EXPECT_TRUE(Checked(*page, 1608));
    EXPECT_FALSE(Checked(*page, 1611) || Checked(*page, 1612));
    // Each type's keys begin at 2110 plus 50 per type, so type 3 starts at 2260. Edit 1344 holds
    // the value at offset 1 and edit 1628 the value at offset 0.
    Choose(*page, 3);
    EXPECT_EQ(Text(*page, 1628), "2.5");
    EXPECT_TRUE(Checked(*page, 1616));
    Type(*page, 1344, "4.5");
    Click(*page, 1622);
    Click(*page, 1637);
    // The switch away and back must restore type 3's edited 4.5 and its clicked box, while type 1
    // shows its own 2.0.
    Choose(*page, 1);
    EXPECT_EQ(Text(*page, 1344), "2.0");
    EXPECT_FALSE(Checked(*page, 1622));
    Choose(*page, 3);
    EXPECT_EQ(Text(*page, 1344), "4.5");
    EXPECT_TRUE(Checked(*page, 1622));
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    // Type 3 is written whole: 4.5 at 2261, and both of its masks at 2263 and 2266, with the
    // clicked bits set.
    EXPECT_EQ(DbValue(2261), 4.5);
    EXPECT_EQ(DbValue(2263), 0x105);
    EXPECT_EQ(DbValue(2266), 0x0D);
    EXPECT_EQ(DbValue(2114), 0x211);
    // Changed marks are read on each type's first key; only type 3, the edited type, carries one.
    EXPECT_TRUE(Changed(2260)) << "type 3";
    EXPECT_FALSE(Changed(2110)) << "type 0: shown, its bit 9 kept";
    EXPECT_FALSE(Changed(2160)) << "type 1: shown, not changed";
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    // A second store with no edits writes nothing, so the first store must reset the page's own
    // record of changed types.
    EXPECT_FALSE(Changed(2260) || Changed(2110)) << "the marks were cleared";
}

// A box asks the key of the shown type: a locked one springs back, alone.
TEST_F(ErrorPage, ABoxAsksTheKeyOfTheShownType) {
    // Key 2236 belongs to type 2; with its description deleted, the box tied to it, 1612, is
    // locked only while type 2 is shown.
    ReopenChanged("DELETE FROM Param_Description WHERE P_Key = " + std::to_string(2210 + 7 + 19) + ";");
    auto page = OpenPage<CErrorPage>();
    // On type 0 the same box works, so the lock follows the shown type and not the control.
    Click(*page, 1612);
    EXPECT_TRUE(Checked(*page, 1612));
    Choose(*page, 2);
    Click(*page, 1605);
    Click(*page, 1612);
    EXPECT_FALSE(Checked(*page, 1612));
    EXPECT_TRUE(Checked(*page, 1605)) << "the box clicked before keeps its state";
}

// The first type's limits serve every type; an edit of a type whose parameter is locked is
// read-only while that type is shown.
TEST_F(ErrorPage, TheFirstTypesRangesServeEveryType) {
    // This lowers type 1's maximum at key 2160 to 5 and gives key 2161 another subkey, so that
    // parameter counts as locked.
    ReopenChanged(SqlOfValue(2160, "Val_Max = 5") +
                  "UPDATE Param_Description SET P_Subkey = 9999 WHERE P_Key = 2161;");
    auto page = OpenPage<CErrorPage>();
    // The page is shown and activated so that QApplication::focusWidget reports where a failed
    // check puts the focus.
    page->show();
    QApplication::setActiveWindow(page.get());
    // The tooltip keeps type 0's maximum of 25.5. Typing 20.0 on type 1 then validates even though
    // type 1's own maximum is 5.
    EXPECT_EQ(page->GetDlgItem(1626)->toolTip(), "Range: (Minimum: 0.0  Maximum: 25.5)");
    Choose(*page, 1);
    EXPECT_TRUE(EditOf(*page, 1344)->isReadOnly());
    EXPECT_FALSE(EditOf(*page, 1628)->isReadOnly());
    Type(*page, 1628, "20.0");
    EXPECT_TRUE(page->ValidateAll());
    // 256 in edit 1345 is refused; the check moves focus to that edit.
    Type(*page, 1345, "256");
    EXPECT_FALSE(page->ValidateAll());
    EXPECT_EQ(QApplication::focusWidget(), EditOf(*page, 1345));
    Type(*page, 1345, "255");
    Choose(*page, 0);
    EXPECT_FALSE(EditOf(*page, 1344)->isReadOnly());
}

// A reload keeps the shown type and clears the changed marks: what was read is not written back.
TEST_F(ErrorPage, AReloadKeepsTheShownTypeAndClearsTheMarks) {
    // Type 2's edit to 3.0 is never stored. After the reload, type 4 stays shown with the new 8.5
    // from key 2310. The store writes nothing, and 2210 keeps 7.5.
    auto page = OpenPage<CErrorPage>();
    Choose(*page, 2);
    Type(*page, 1628, "3.0");
    Choose(*page, 4);
    SetDbValue(2210, 7.5);
    SetDbValue(2310, 8.5);
    EXPECT_TRUE(page->ReloadValues());
    EXPECT_EQ(page->SelectedType(), 4);
    EXPECT_EQ(Text(*page, 1628), "8.5");
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(2210));
    EXPECT_EQ(DbValue(2210), 7.5);
    EXPECT_FALSE(Changed(2310));
}

// A value out of range is refused before another type is shown, by a click or by the wheel; the
// list keeps the shown type.
TEST_F(ErrorPage, ATypeSwitchChecksTheShownTypeFirst) {
    // 99.9 is above the 25.5 maximum, so the switch to type 5 is refused. The list goes back to
    // type 2, focus moves to the edit and one beep sounds.
    auto page = OpenPage<CErrorPage>();
    page->show();
    QApplication::setActiveWindow(page.get());
    Choose(*page, 2);
    Type(*page, 1628, "99.9");
    Choose(*page, 5);
    EXPECT_EQ(page->SelectedType(), 2);
    EXPECT_EQ(qobject_cast<QComboBox*>(page->GetDlgItem(1138))->currentIndex(), 2);
    EXPECT_EQ(QApplication::focusWidget(), EditOf(*page, 1628));
    EXPECT_EQ(m_ui.Beeps(), 1);
    auto* list = qobject_cast<QComboBox*>(page->GetDlgItem(1138));
    // An angle delta of -120 is one wheel notch down over the list. It must be refused in the same
    // way, with a second beep.
    QWheelEvent wheel(QPointF(5, 5), list->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &wheel);
    EXPECT_EQ(page->SelectedType(), 2);
    EXPECT_EQ(list->currentIndex(), 2);
    EXPECT_EQ(m_ui.Beeps(), 2);
    // "0,5" uses a comma, which is not a number here, so the switch is refused. 25.5 is exactly
    // the maximum, so it is accepted and the store writes it for type 2.
    Type(*page, 1628, "0,5");
    Choose(*page, 5);
    EXPECT_EQ(page->SelectedType(), 2) << "a text that is no number";
    Type(*page, 1628, "25.5");
    Choose(*page, 5);
    EXPECT_EQ(page->SelectedType(), 5);
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(2210), 25.5);
}

TEST_F(ErrorPage, AMissingValueOfALaterTypeIsReportedAndTheLoadGoesOn) {
    // Key 2165 belongs to type 1. The page still counts as loaded, and message 10070 is shown just
    // once.
    ReopenChanged(
        "DELETE FROM Val_Num WHERE Val_Ref = (SELECT P_DataRef FROM Param_Description WHERE P_Key = 2165);");
    auto page = OpenPage<CErrorPage>();
    EXPECT_TRUE(page->AreValuesLoaded());
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{TextOf(10070)});
}

// Type 0's printout block with the database's values: the name, four values, then 22 lines of " =>
// " flags and a blank pair.
const char* const kFirstBlock = "\t\tBending angle sensor error\r\n"
                                "Forward filter\t1.0\ts\r\n"
                                "Backward filter\t2.0\ts\r\n"
                                "Filter value for protection function\t1.0\ts\r\n"
                                "Back count start value\t10\r\n"
                                "Warning lamp\t\t => Enabled\r\n"
                                "Stop lamp\t => Disabled\r\n"
                                "Throttle reduction\t => Disabled\r\n"
                                "Warning buzzer\t => Disabled\r\n"
                                "Substitute pressure\t => Enabled\r\n"
                                "Emergency damping\t => Disabled\r\n"
                                "Warning lamp without delay\t => Disabled\r\n"
                                "Warning lamp\t => Enabled\r\n"
                                "Stop lamp\t => Disabled\r\n"
                                "Throttle reduction\t => Enabled\r\n"
                                "Warning buzzer\t => Disabled\r\n"
                                "Substitute pressure\t => Disabled\r\n"
                                "Emergency damping\t => Disabled\r\n"
                                "Warning lamp without delay\t => Disabled\r\n"
                                "Error handling\t => Enabled\r\n"
                                "Back to normal function while active\t => Disabled\r\n"
                                "Back to normal function while startup\t => Enabled\r\n"
                                "Delete error after back count\t => Disabled\r\n"
                                "Substitute bending angle\t => Disabled\r\n"
                                "Substitute steering angle\t => Disabled\r\n"
                                "Substitute bending angle\t => Disabled\r\n"
                                "Substitute steering angle\t => Disabled\r\n"
                                "\r\n\r\n";

// Counts occurrences of part. Each search resumes one character past the last match, so
// overlapping matches count.
int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(ErrorPage, APageNeverOpenedPrintsEveryTypeFromTheDatabase) {
    CErrorPage page;
    std::string report;
    EXPECT_TRUE(page.AppendReport(report));
    // The head covers the whole of type 0 and the first line of type 1. The tail covers the last
    // type's final flag and the closing stars.
    const std::string head = "\r\n\r\n" + kStarLines + "\r\n\t\t\tErrors\r\n\r\n" + kFirstBlock +
                             "\t\tSpeed error\r\nForward filter\t1.5\ts\r\n";
    EXPECT_EQ(report.substr(0, head.size()), head);
    const std::string tail = "Substitute steering angle\t => Disabled\r\n\r\n\r\n\r\n\r\n\r\n" + kStarLines;
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
    // 30 types of 22 flag lines each give 660.
    EXPECT_EQ(Count(report, "\t => "), 30 * 22);
    // Printed names lack the word the list appends: "Battery voltage" here, "Battery voltage
    // error" in the list.
    EXPECT_EQ(Count(report, "\r\n\t\tBattery voltage\r\n"), 1) << "names without the appended word";
    EXPECT_EQ(Count(report, "\r\n\t\tError 30\r\n"), 1);
}

// A loaded page prints what it shows without taking it: retyped to its old value, nothing is written.
TEST_F(ErrorPage, APrintoutOfALoadedPageShowsButDoesNotTakeTheShownValues) {
    auto page = OpenPage<CErrorPage>();
    Choose(*page, 29);
    const QString before = Text(*page, 1345);
    // 77 is typed but not stored. The printout must still show it in type 29's block.
    Type(*page, 1345, "77");
    std::string report;
    EXPECT_TRUE(page->AppendReport(report));
    EXPECT_EQ(Count(report, "\t\tError 30\r\nForward filter\t3.0\ts\r\nBackward filter\t2.0\ts\r\n"
                            "Filter value for protection function\t1.0\ts\r\nBack count start value\t77\r\n"),
              1);
    // With the old text retyped, the store must find nothing changed at type 29's first key, 3560.
    // So printing did not record 77 as taken. Typing 77 again and storing then writes it to 3565.
    Type(*page, 1345, before);
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(3560));
    Type(*page, 1345, "77");
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(3565), 77);
}

} // namespace
