// The status bar, the toolbar and the About box on their own.
#include "AboutDlg.h"
#include "Commands.h"
#include "DelayClock.h"
#include "Globals.h"
#include "LedStatusBar.h"
#include "MainToolBar.h"
#include "MultiRowTabBar.h"
#include "ScriptedUiServices.h"
#include "TextServer.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class WidgetTest : public ::testing::Test {
  protected:
    // Globals are reset both on entry and on exit, so a family, error or edit flag set by one test
    // never reaches the next. The test's own text server is installed as the global one meanwhile.
    WidgetTest() {
        ResetGlobals();
        g_pTextServer = &m_texts;
    }
    ~WidgetTest() override {
        // The global pointer is cleared here, before m_texts is destroyed with the fixture.
        g_pTextServer = nullptr;
        ResetGlobals();
    }

    CTextServer m_texts;
    ScriptedUiServices m_ui;
    // m_ui is declared before m_installed, so it is built before it and outlives it.
    ScopedUi m_installed{m_ui};
};

// The connected LED follows SetConnected. The error LED needs both a connection and
// g_ControllerError, and ToggleBlink flips it on and off. The version part never lights.
TEST_F(WidgetTest, LedsShowOnlyWhileConnectedAndTheErrorLedBlinks) {
    CLedStatusBar bar(nullptr);
    g_ControllerError = TRUE;
    EXPECT_FALSE(bar.IsLedLit(kStatusPartConnectedLed));
    EXPECT_FALSE(bar.IsLedLit(kStatusPartErrorLed)) << "not connected: no error LED";

    bar.SetConnected(TRUE);
    EXPECT_TRUE(bar.IsLedLit(kStatusPartConnectedLed));
    EXPECT_TRUE(bar.IsLedLit(kStatusPartErrorLed));
    bar.ToggleBlink();
    EXPECT_FALSE(bar.IsLedLit(kStatusPartErrorLed));
    bar.ToggleBlink();
    EXPECT_TRUE(bar.IsLedLit(kStatusPartErrorLed));

    // Changing only the global turns the error LED off with no call on the bar, so IsLedLit reads
    // g_ControllerError each time it is asked.
    g_ControllerError = FALSE;
    EXPECT_FALSE(bar.IsLedLit(kStatusPartErrorLed));
    g_ControllerError = TRUE;
    bar.SetConnected(FALSE);
    EXPECT_FALSE(bar.IsLedLit(kStatusPartConnectedLed));
    EXPECT_FALSE(bar.IsLedLit(kStatusPartErrorLed));
    EXPECT_FALSE(bar.IsLedLit(kStatusPartVersion));
}

TEST_F(WidgetTest, StatusBarPaintsItsPartsAndLeds) {
    CLedStatusBar bar(nullptr);
    bar.resize(600, kStatusBarHeight);
    bar.SetText(kStatusPartVersion, "MOR V2.05");
    bar.SetConnected(TRUE);
    const QImage image = bar.grab().toImage();
    // Green LED at the start of part 3 (x from 390 on).
    const QColor led = image.pixelColor(390 + 13, kStatusBarHeight / 2);
    EXPECT_GT(led.green(), led.red() + 60) << led.name().toStdString();
    EXPECT_EQ(bar.Text(kStatusPartVersion), QString("MOR V2.05"));
}

// Both with empty text and with a long one, the hardware part must hold the text plus 8 px and
// never be narrower than kStatusHardwareMinWidth. The error-LED edge stays at 600, three quarters
// of 800, so extra room is taken from the prompt.
TEST_F(WidgetTest, StatusBarHardwarePartHoldsItsText) {
    CLedStatusBar bar(nullptr);
    bar.resize(800, kStatusBarHeight);
    for (const char* text : {"", "MOR2X HW(4.1) 24V W-12345678"}) {
        bar.SetText(kStatusPartHardware, text);
        const auto edges = bar.PartEdges();
        const int room = edges[kStatusPartHardware] - edges[kStatusPartPrompt];
        EXPECT_GE(room, bar.fontMetrics().horizontalAdvance(text) + 8) << text;
        EXPECT_GE(room, kStatusHardwareMinWidth) << text;
        EXPECT_EQ(edges[kStatusPartErrorLed], 600);
    }
}

// SplitTabRows returns the index of the first tab of each row. For 50,60,40,10 at width 100, 50+60
// overflows so row two starts at 1, 60+40 fills it exactly, and 10 then starts row three at 3. No
// tabs give no rows.
TEST(TabRows, TabsFillRowsInOrder) {
    struct Case {
        std::vector<int> widths;
        int width;
        std::vector<int> starts;
    };
    const Case cases[] = {
        {{}, 100, {}},
        {{30, 30, 30}, 100, {0}},
        {{30, 30, 30}, 60, {0, 2}},
        {{50, 60, 40, 10}, 100, {0, 1, 3}}, // a row may fill the width exactly
        {{150, 20}, 100, {0, 1}}, // a tab wider than the row has a row of its own
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitTabRows(c.widths, c.width), c.starts) << c.width;
    }
}

// At 400 px the 22 tabs need several rows, so the bar must be taller there than at 4000. For each
// selection, every tab must lie inside the bar, be as wide as its text plus the style's tab
// padding, overlap no other tab, and the selected tab's row must sit lowest.
TEST_F(WidgetTest, TabBarShowsEveryTabWholeWithTheSelectedRowNearestThePage) {
    QWidget window;
    auto* bar = new CMultiRowTabBar(&window);
    for (int i = 0; i < 22; ++i) {
        bar->addTab(QString("Communication %1").arg(i));
    }
    bar->setGeometry(0, 0, 400, bar->heightForWidth(400));
    ASSERT_GT(bar->heightForWidth(400), bar->heightForWidth(4000));
    const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int selected : {0, 11, 21}) {
        bar->setCurrentIndex(selected);
        int bottom = 0;
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->TabRect(i);
            EXPECT_TRUE(bar->rect().contains(tab)) << i;
            EXPECT_GE(tab.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)) + space) << i;
            for (int j = i + 1; j < bar->count(); ++j) {
                EXPECT_FALSE(tab.intersects(bar->TabRect(j))) << i << " " << j;
            }
            bottom = std::max(bottom, tab.bottom());
        }
        EXPECT_EQ(bar->TabRect(selected).bottom(), bottom) << selected;
    }
    // Pressing in the centre of tab 5 must select it, so mouse hit-testing agrees with TabRect.
    const QPoint inTab = bar->TabRect(5).center();
    QMouseEvent press(QEvent::MouseButtonPress, inTab, bar->mapToGlobal(inTab), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    EXPECT_EQ(bar->currentIndex(), 5);
}

// The tooltip is looked up at each request from the current g_DeviceFamily. A text set in the
// server afterwards replaces the built-in one, and ID_EXIT yields an empty string.
TEST_F(WidgetTest, ToolBarTooltipsNameTheFamilyAndFollowTheLanguage) {
    CMainToolBar bar(nullptr);
    bar.Create();
    EXPECT_EQ(bar.OnToolTipNeedText(ID_TOOL_CONNECT), "Connect the diagnosis software to the MOR");
    g_DeviceFamily = kFamilyKelm;
    EXPECT_EQ(bar.OnToolTipNeedText(ID_TOOL_CONNECT), "Connect the diagnosis software to the KELM");
    EXPECT_EQ(bar.OnToolTipNeedText(ID_INIT_ANGLES), "Preset your Parameters with this option");
    m_texts.SetText(13600, "Mit dem KELM verbinden");
    EXPECT_EQ(bar.OnToolTipNeedText(ID_TOOL_CONNECT), "Mit dem KELM verbinden");
    EXPECT_EQ(bar.OnToolTipNeedText(ID_EXIT), "");
}

// Labels are read once in Create(), so changing the text afterwards leaves the button unchanged.
// Buttons are found by an object name that is their decimal command number, and exactly six of
// them carry a default action.
TEST_F(WidgetTest, ToolBarLabelsComeFromTheLanguageAtCreation) {
    m_texts.SetText(10378, "Verbinden");
    CMainToolBar bar(nullptr);
    bar.Create();
    auto* connect = bar.findChild<QToolButton*>(QString::number(ID_TOOL_CONNECT));
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->text(), QString("Verbinden"));
    m_texts.SetText(10378, "Connect");
    EXPECT_EQ(connect->text(), QString("Verbinden"));
    const auto buttons = bar.findChildren<QToolButton*>();
    EXPECT_EQ(std::count_if(buttons.begin(), buttons.end(),
                            [](QToolButton* b) { return b->defaultAction() != nullptr; }),
              6);
}

TEST_F(WidgetTest, ConnectAndDisconnectAreOneCheckGroup) {
    CMainToolBar bar(nullptr);
    bar.Create();
    // Connect and Disconnect are exclusive: checking Connect unchecks Disconnect, while Set
    // Outputs stays enabled.
    bar.CheckButton(ID_TOOL_DISCONNECT, TRUE);
    EXPECT_TRUE(bar.IsButtonChecked(ID_TOOL_DISCONNECT));
    bar.CheckButton(ID_TOOL_CONNECT, TRUE);
    EXPECT_TRUE(bar.IsButtonChecked(ID_TOOL_CONNECT));
    EXPECT_FALSE(bar.IsButtonChecked(ID_TOOL_DISCONNECT));
    EXPECT_TRUE(bar.IsButtonEnabled(ID_TOOL_SET_OUTPUTS));
}

TEST_F(WidgetTest, ToolBarIsDisabledInLanguageGenerationMode) {
    // The edit flag is set before Create(), which disables all six command buttons.
    g_LanguageEditMode = TRUE;
    CMainToolBar bar(nullptr);
    bar.Create();
    for (UINT command : {ID_TOOL_CONNECT, ID_TOOL_DISCONNECT, ID_INIT_ANGLES, ID_ERROR_MEMORY,
                         ID_TOOL_CURRENT_VALUES, ID_TOOL_SET_OUTPUTS})
        EXPECT_FALSE(bar.IsButtonEnabled(command)) << command;
}

// Each click emits CommandTriggered with the toolbar number, in click order.
TEST_F(WidgetTest, ToolBarButtonsSendTheirCommand) {
    CMainToolBar bar(nullptr);
    bar.Create();
    std::vector<UINT> commands;
    QObject::connect(&bar, &CMainToolBar::CommandTriggered,
                     [&](UINT command) { commands.push_back(command); });
    bar.findChild<QToolButton*>(QString::number(ID_TOOL_CURRENT_VALUES))->click();
    bar.findChild<QToolButton*>(QString::number(ID_TOOL_CONNECT))->click();
    EXPECT_EQ(commands, (std::vector<UINT>{ID_TOOL_CURRENT_VALUES, ID_TOOL_CONNECT}));
}

TEST_F(WidgetTest, AboutBoxClosesItselfWithItsBuiltInCaption) {
    // The delay scale shortens the dialog's own timer, so exec() returns Accepted without any
    // input. The labels are found by numeric object names and show built-in texts when the server
    // holds none.
    ScopedDelayScale fast(0.001);
    CAboutDlg about;
    EXPECT_EQ(about.exec(), QDialog::Accepted);
    EXPECT_EQ(about.windowTitle(), QString("Info about MOR_COM"));
    EXPECT_EQ(about.findChild<QLabel*>("1955")->text(), QString("Diagnosis software for KELM and  MOR "));
    EXPECT_EQ(about.findChild<QLabel*>("1163")->text(), QString("Version: 3.0"));
    EXPECT_FALSE(about.findChild<QLabel*>("1924")->pixmap().isNull());
}

TEST_F(WidgetTest, AboutBoxForKelmShowsTheLanguageProductLineAndDriverVersion) {
    ScopedDelayScale fast(0.001);
    // For KELM, label 1955 takes text 13040 from the server and label 1956 shows
    // g_DriverVersionText.
    g_DeviceFamily = kFamilyKelm;
    g_DriverVersionText = "Driver kit 7.1";
    m_texts.SetText(13040, "Diagnosesoftware für KELM und MOR");
    CAboutDlg about;
    about.exec();
    EXPECT_EQ(about.findChild<QLabel*>("1955")->text(), QString("Diagnosesoftware für KELM und MOR"));
    EXPECT_EQ(about.findChild<QLabel*>("1956")->text(), QString("Driver kit 7.1"));
}

} // namespace
