/*
 * Each test starts from a known state. The shared globals are pointed at test objects: the device
 * family, the ODBC settings, the scripted UI services and the text server. The parameter database
 * is then opened and every numeric value is written back, as after a controller read. The control
 * helpers find a widget by its dialog id through GetDlgItem and qobject_cast, and the database
 * helpers read or write one key at a time. ReopenChanged swaps in a temporary copy of the demo
 * data, which the destructor deletes after detaching and resetting the globals.
 */
#include "page_fixture.h"

#include "Messages.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <cstdlib>
#include <unistd.h>

namespace {

// Only keys 1 to 4999 are visited; a key of 5000 or more keeps the value it had when the database
// was opened.
constexpr int kLastKey = 5000;

std::string SqliteConnect(const std::filesystem::path& file) {
    return std::string("DRIVER={") + KELMCOM_SQLITE_ODBC_DRIVER + "};Database=" + file.string() +
           ";NoCreat=1";
}

} // namespace

PageTest::PageTest() {
    // ResetGlobals runs first so no state from an earlier test leaks in, and ODBCINI is set before
    // Open so the connection can find its driver settings.
    ResetGlobals();
    g_DeviceFamily = kFamilyMor;
    setenv("ODBCINI", KELMCOM_ODBCINI, 1);
    SetUi(&m_ui);
    g_pTextServer = &m_texts;
    EXPECT_TRUE(g_ParamDatabase.Open());
    AssignAllValues();
}

// As after a read from the controller: every number holds a value of its own.
void PageTest::AssignAllValues() {
    // A key without a numeric value fails GetNumValue and is skipped.
    for (int key = 1; key < kLastKey; ++key) {
        NumValueRec value;
        if (g_ParamDatabase.GetNumValue(key, &value, nullptr)) {
            g_ParamDatabase.SetNumValue(key, value.Val_Ref, value.Val_Data, FALSE);
        }
    }
    g_ParamDatabase.SetParametersRead(TRUE);
}

PageTest::~PageTest() {
    g_pTextServer = nullptr;
    SetUi(nullptr);
    // The database is reopened on a path that does not exist before the copy is removed; NoCreat=1
    // asks the SQLite ODBC driver not to create that file.
    g_ParamDatabase.Open(SqliteConnect("/nonexistent"));
    if (!m_copy.empty()) {
        std::filesystem::remove(m_copy);
    }
    ResetGlobals();
}

void PageTest::ProcessPosted() {
    // Posted events, such as the load a page posts when activated, are delivered first, then the
    // remaining queued events.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

void PageTest::ReopenChanged(const std::string& sql) {
    // The process id in the name keeps test processes that run side by side apart, and
    // overwrite_existing replaces a copy left by an earlier run.
    m_copy = std::filesystem::temp_directory_path() / ("page_copy_" + std::to_string(::getpid()) + ".sqlite");
    std::filesystem::copy_file(KELMCOM_DEMO_DATABASE, m_copy,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(
        QProcess::execute("sqlite3", {QString::fromStdString(m_copy.string()), QString::fromStdString(sql)}),
        0);
    ASSERT_TRUE(g_ParamDatabase.Open(SqliteConnect(m_copy)));
    AssignAllValues();
}

QLineEdit* PageTest::EditOf(CParamPage& page, int id) {
    auto* edit = qobject_cast<QLineEdit*>(page.GetDlgItem(id));
    EXPECT_NE(edit, nullptr) << id;
    return edit;
}

QString PageTest::Text(CParamPage& page, int id) {
    return EditOf(page, id)->text();
}

void PageTest::Type(CParamPage& page, int id, const QString& text) {
    EditOf(page, id)->setText(text);
}

void PageTest::Click(CParamPage& page, int id) {
    auto* box = qobject_cast<QAbstractButton*>(page.GetDlgItem(id));
    ASSERT_NE(box, nullptr) << id;
    box->click();
}

void PageTest::MoveFocus(CParamPage& page, int from, int to) {
    // Qt focuses only a visible widget in the active window, and processing events after each
    // setFocus lets the page's focus-out handling run.
    page.show();
    QApplication::setActiveWindow(&page);
    EditOf(page, from)->setFocus();
    ProcessPosted();
    EditOf(page, to)->setFocus();
    ProcessPosted();
}

QString PageTest::LabelText(CParamPage& page, int id) {
    auto* label = qobject_cast<QLabel*>(page.GetDlgItem(id));
    EXPECT_NE(label, nullptr) << id;
    return label ? label->text() : QString();
}

QString PageTest::Selection(CParamPage& page, int id) {
    auto* combo = qobject_cast<QComboBox*>(page.GetDlgItem(id));
    EXPECT_NE(combo, nullptr) << id;
    return combo ? combo->currentText() : QString();
}

bool PageTest::Checked(CParamPage& page, int id) {
    auto* box = qobject_cast<QAbstractButton*>(page.GetDlgItem(id));
    EXPECT_NE(box, nullptr) << id;
    return box && box->isChecked();
}

double PageTest::DbValue(int key) {
    NumValueRec value;
    EXPECT_TRUE(g_ParamDatabase.GetNumValue(key, &value, nullptr)) << key;
    return value.Val_Data;
}

void PageTest::SetDbValue(int key, double value) {
    NumValueRec copy;
    // The existing record supplies Val_Ref, so the key must already have a numeric value.
    ASSERT_TRUE(g_ParamDatabase.GetNumValue(key, &copy, nullptr)) << key;
    ASSERT_TRUE(g_ParamDatabase.SetNumValue(key, copy.Val_Ref, value, FALSE)) << key;
}

std::string PageTest::DbString(int key) {
    std::string text;
    EXPECT_TRUE(g_ParamDatabase.GetStringValue(key, &text)) << key;
    return text;
}

CurveRec PageTest::DbCurve(int key) {
    CurveRec curve;
    EXPECT_TRUE(g_ParamDatabase.GetCurve(key, &curve)) << key;
    return curve;
}

// The changed mark lies with the parameter's block (its parent) when it has one.
bool PageTest::Changed(int key) {
    DescriptionRec description;
    EXPECT_TRUE(g_ParamDatabase.GetDescription(&description, key)) << key;
    if (description.P_Subkey != 0) {
        EXPECT_TRUE(g_ParamDatabase.GetDescription(&description, description.P_Subkey)) << key;
    }
    return description.P_Dirty != 0;
}

void PageTest::ClearChanged() {
    g_ParamDatabase.SetAllChanged(FALSE);
}

std::string TextOf(UINT id) {
    // This works only while a fixture is alive, since the fixture sets g_pTextServer in its
    // constructor and clears it in its destructor.
    return g_pTextServer->LoadText(id);
}
