// The program's start-up, the main window's menus, keys and connection against the simulator.
#include "Commands.h"
#include "CommunicationClass.h"
#include "ControllerTransfer.h"
#include "DelayClock.h"
#include "FixedTexts.h"
#include "Globals.h"
#include "KelmParameterDlg.h"
#include "LanguageDialogs.h"
#include "LedStatusBar.h"
#include "MainToolBar.h"
#include "MainWindowFixture.h"
#include "Menus.h"
#include "ModalScript.h"
#include "ParamDatabase.h"
#include "TextServer.h"
#include "WindowsServices.h"

#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

using namespace std::chrono_literals;

namespace {

// Service bytes the tests look for in the simulator's received telegrams; a stop or a parameter
// read is found by this value alone, so each must match the byte the program sends.
constexpr std::uint8_t kMorStopService = 0x82;
constexpr std::uint8_t kKelmStopService = 0x20;
constexpr std::uint8_t kKelmReadParametersService = 0x23;
// Upper bound handed to every wait on the simulator in this file.
constexpr auto kTelegramWait = 5s;

// Messages are compared whole through Contains, so the spacing and the CR LF pairs inside each
// text must stay exactly as the program builds them.
const char* const kDatabaseError = "Error code: 46\r\n Error while initializing database connection!";
const char* const kDriverError = "Error code: 2 \r\nError while loading windows driver!";
const char* const kNoFamily = "Please select on hardware platform for this session!";
const char* const kNoResponse = "Warning: 9 \r\nThe MOR did not respond! Device is probably off!";

// Only an exact match counts; a collected message that merely contains the text does not.
bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Submenu of the top-level entry at the given position; the index must be below the number of
// top-level entries, and an entry without a submenu gives nullptr.
QMenu* Popup(CDiagnosisDlg& window, int index) {
    return window.Menu()->actions().at(index)->menu();
}

// Menu actions carry their command number in decimal as object name, so a lookup by name finds the
// item, and nullptr means the current menu has no such command, which the tests use to prove an
// item was removed.
QAction* Item(CDiagnosisDlg& window, UINT command) {
    return window.Menu()->findChild<QAction*>(QString::number(command));
}

// Texts of the top-level entries only, in menu order, with their ampersand mnemonics as written.
std::vector<QString> PopupTexts(CDiagnosisDlg& window) {
    std::vector<QString> texts;
    for (QAction* action : window.Menu()->actions())
        texts.push_back(action->text());
    return texts;
}

// One row of the start-up table: the command-line arguments, a step run after the simulator starts
// but before the program, and what the start must leave behind.
struct StartCase {
    const char* name;
    std::vector<std::string> args;
    // May be empty. Several cases set globals, write the configuration from them and then reset
    // the globals, so the program can only learn those values by reading the file.
    std::function<void(MainWindowTest&)> prepare;
    // Whether the main window came up; menu is compared only when it did.
    bool runs;
    unsigned menu;       // when it runs
    const char* message; // shown during the start, or nullptr
    const char* dialog;  // a dialog the start showed, or nullptr
};

// gtest prints a parameter through this overload, so a failing case is reported by its name
// instead of as the struct's raw bytes.
void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

// Each instance gets a fresh fixture, so no case sees the configuration or globals another one
// left.
class StartUpTest : public MainWindowTest, public ::testing::WithParamInterface<StartCase> {};

// The built-in texts of a configuration made earlier, chosen or never changed, start silently.
class LaterStartTest : public MainWindowTest, public ::testing::WithParamInterface<const char*> {};

// The language name reaches the program only through the configuration file, since the globals are
// reset after writing it.
TEST_P(LaterStartTest, WithTheBuiltInTextsShowsNoMessage) {
    StartController(sim::Family::Mor);
    std::strcpy(g_LanguageName, GetParam());
    WriteConfiguration();
    // Clears what was just set, so the name the start sees comes from the file written above.
    ResetGlobals();
    // No arguments and nothing to check inside the window: only whether it ran and what was shown
    // during the start matter.
    RunProgram({}, [](CDiagnosisDlg&) {});
    EXPECT_TRUE(WindowRan());
    EXPECT_FALSE(Contains(Messages(), kTextResourcesNotLoaded)) << ::testing::PrintToString(Messages());
}

// The empty name and the default one must both count as the built-in texts.
INSTANTIATE_TEST_SUITE_P(Languages, LaterStartTest, ::testing::Values("", "default (english)"));

TEST_P(StartUpTest, Outcome) {
    const StartCase& c = GetParam();
    StartController(sim::Family::Mor);
    if (c.prepare)
        c.prepare(*this);
    // Stays 0 when the window never opens; it is only compared when the case runs.
    unsigned menu = 0;
    // The menu's object name holds its resource number, so toUInt yields IDR_MENU_MOR or
    // IDR_MENU_KELM for comparison.
    RunProgram(c.args, [&](CDiagnosisDlg& window) { menu = window.Menu()->objectName().toUInt(); });
    EXPECT_EQ(WindowRan(), c.runs) << ::testing::PrintToString(Messages());
    if (c.runs) {
        EXPECT_EQ(menu, c.menu);
    }
    if (c.message) {
        EXPECT_TRUE(Contains(Messages(), c.message)) << ::testing::PrintToString(Messages());
    }
    if (c.dialog) {
        // Dialogs are recorded by class name, the same names the cases script answers for.
        EXPECT_TRUE(std::find(DialogsSeen().begin(), DialogsSeen().end(), c.dialog) != DialogsSeen().end());
    }
}

// The last argument names each instance after its case, so names must stay unique and usable as
// test names. The switch cases show the rule: /KELM without a configuration gives the KELM menu, a
// configuration naming MOR keeps the MOR menu despite /KELM, and /kelm in small letters is not
// taken as the switch.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpTest,
    ::testing::Values(
        // A new configuration file names no language: the built-in texts are used.
        StartCase{"FirstStart", {}, nullptr, true, IDR_MENU_MOR, kTextResourcesNotLoaded, nullptr},
        // An empty configuration file is replaced like a missing one.
        StartCase{
            "EmptyConfiguration",
            {},
            [](MainWindowTest& t) { std::fclose(std::fopen((t.m_folder / "MOR_COM.CFG").c_str(), "w")); },
            true,
            IDR_MENU_MOR,
            kTextResourcesNotLoaded,
            nullptr},
        // A language file that does not load is told at every start.
        StartCase{"NamedLanguageWithoutItsFile",
                  {},
                  [](MainWindowTest& t) {
                      // Language 49 named Deutsch is stored, but no language file is created for
                      // it, so loading fails and the built-in texts stay in use.
                      std::strcpy(g_LanguageName, "Deutsch");
                      g_LanguageNumber = 49;
                      t.WriteConfiguration();
                      ResetGlobals();
                  },
                  true,
                  IDR_MENU_MOR,
                  kTextResourcesNotLoaded,
                  nullptr},
        StartCase{"DriverFailure",
                  {},
                  [](MainWindowTest& t) {
                      // A Windows 9x 4.0 system with the driver open failing with error 2; the
                      // port selection dialog is answered with Rejected, and the case expects it
                      // to have been shown next to the driver message before the start ends.
                      Windows().ReportVersion(OsVersion{OsPlatform::Windows9x, 4, 0});
                      Windows().SetVxdLoaderOpenError(2);
                      t.AnswerDialog("CSelectPortDlg", QDialog::Rejected);
                  },
                  false,
                  0,
                  kDriverError,
                  "CSelectPortDlg"},
        StartCase{"UnknownSystem",
                  {},
                  [](MainWindowTest&) { Windows().ReportVersion(std::nullopt); },
                  false,
                  0,
                  kUnknownOperatingSystem,
                  nullptr},
        StartCase{"FamilyQuestionAnswered",
                  {},
                  [](MainWindowTest& t) {
                      // Asks for the hardware family at start; accepting the dialog leads on to
                      // the MOR menu.
                      g_HardwareChoice = kHardwareAskFamily;
                      t.WriteConfiguration();
                      ResetGlobals();
                      t.AnswerDialog("CHardwareSelectDlg", QDialog::Accepted);
                  },
                  true,
                  IDR_MENU_MOR,
                  nullptr,
                  "CHardwareSelectDlg"},
        StartCase{"FamilyQuestionNotAnswered",
                  {},
                  [](MainWindowTest& t) {
                      // Rejecting the same question ends the start with kNoFamily instead of
                      // opening the window.
                      g_HardwareChoice = kHardwareAskFamily;
                      t.WriteConfiguration();
                      ResetGlobals();
                      t.AnswerDialog("CHardwareSelectDlg", QDialog::Rejected);
                  },
                  false,
                  0,
                  kNoFamily,
                  "CHardwareSelectDlg"},
        StartCase{"LanguageGenerationCancelled",
                  {"/LC"},
                  [](MainWindowTest& t) { t.AnswerDialog("CSelectModeDlg", QDialog::Rejected); },
                  false,
                  0,
                  kLanguageGenerationActive,
                  "CSelectModeDlg"},
        StartCase{
            "KelmSwitchWithoutConfiguration", {"/KELM"}, nullptr, true, IDR_MENU_KELM, nullptr, nullptr},
        StartCase{"KelmSwitchWithMorConfiguration",
                  {"/KELM"},
                  [](MainWindowTest& t) {
                      // A configuration that already names MOR wins over the /KELM switch.
                      g_DeviceFamily = kFamilyMor;
                      t.WriteConfiguration();
                      ResetGlobals();
                  },
                  true,
                  IDR_MENU_MOR,
                  nullptr,
                  nullptr},
        StartCase{"SwitchInSmallLetters", {"/kelm"}, nullptr, true, IDR_MENU_MOR, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// The ODBC driver manager keeps what it read of the data sources for the rest of the process, so
// this start runs in a process of its own: the later tests find the data source again.
TEST_F(MainWindowTest, MissingDataSourceEndsTheStartWithItsMessage) {
    // The threadsafe style runs the test binary again for the child, so the child starts in a new
    // process with its own driver manager state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child points ODBCINI at an empty file, so no data source exists and the start must stop
    // with the database message and no window. std::_Exit skips destructors and atexit handlers,
    // and its code carries the whole result, since the parent sees only the exit status; the
    // messages go to stderr for reading in the output.
    EXPECT_EXIT(
        {
            StartController(sim::Family::Mor);
            const std::string empty = (m_folder / "empty.ini").string();
            std::fclose(std::fopen(empty.c_str(), "w"));
            setenv("ODBCINI", empty.c_str(), 1);
            RunProgram({}, [](CDiagnosisDlg&) {});
            std::cerr << ::testing::PrintToString(Messages()) << std::endl;
            std::_Exit(!WindowRan() && Contains(Messages(), kDatabaseError) && !HasFailure() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MainWindowTest, MorMenuCarriesTheLanguageTextsAndNoLanguageItems) {
    StartController(sim::Family::Mor);
    RunMainWindow([](CDiagnosisDlg& window) {
        EXPECT_EQ(window.windowTitle(), QString("Diagnosis tool for articulation systems"));
        EXPECT_EQ(PopupTexts(window), (std::vector<QString>{"P&rogram", "P&arameter", "&Test && Diagnosis",
                                                            "S&ettings", "&Flash Eprom", "&Help"}));
        // Items above the language texts keep their built-in wording.
        EXPECT_EQ(Item(window, ID_ADDRESS)->text(), QString("MO&R Adress"));
        EXPECT_EQ(Item(window, ID_MISUSE)->text(), QString("&Misuse functions"));
        // Outside language generation mode the MOR menu drops its language editing items.
        EXPECT_EQ(Item(window, ID_SAVE_LANGUAGE), nullptr);
        EXPECT_EQ(Item(window, ID_EDIT_STRINGS), nullptr);
        // Settings keeps four actions, so removing those items must also remove the separator
        // beside them.
        EXPECT_EQ(Popup(window, 3)->actions().size(), 4) << "no separator left behind";

        // Texts set in the server after the window opened appear only once LocalizeMenu runs
        // again.
        g_pTextServer->SetText(10605, "&Verbinden MOR");
        g_pTextServer->SetText(10604, "P&arameter (de)");
        g_pTextServer->SetText(10627, "&Flash-Eprom");
        // LocalizeMenu replaces both item and top-level texts from the server and keeps each
        // action's object name, so lookups by command number still work afterwards.
        EXPECT_TRUE(window.LocalizeMenu());
        EXPECT_EQ(Item(window, ID_CONNECT)->text(), QString("&Verbinden MOR"));
        EXPECT_EQ(PopupTexts(window).at(1), QString("P&arameter (de)"));
        EXPECT_EQ(PopupTexts(window).at(4), QString("&Flash-Eprom"));
        EXPECT_EQ(Item(window, ID_CONNECT)->objectName(), QString::number(ID_CONNECT));
    });
}

TEST_F(MainWindowTest, KelmMenuKeepsItsOwnTextsAndItsLanguageItems) {
    StartController(sim::Family::Kelm);
    // StartController chooses the simulator's family and g_DeviceFamily the program's; the KELM
    // menu needs the latter.
    g_DeviceFamily = kFamilyKelm;
    RunMainWindow([](CDiagnosisDlg& window) {
        EXPECT_EQ(window.Menu()->objectName(), QString::number(IDR_MENU_KELM));
        EXPECT_EQ(PopupTexts(window), (std::vector<QString>{"P&rogram", "P&arameter", "&Test && Diagnosis",
                                                            "S&ettings", "&Help"}));
        EXPECT_EQ(Item(window, ID_CONNECT)->text(), QString("&Connect KELM"));
        EXPECT_EQ(Item(window, ID_INIT_ANGLES)->text(), QString("&Preset Parameters"));
        EXPECT_EQ(Item(window, ID_SAVE_LANGUAGE)->text(), QString("S&ave language modifications"));
        EXPECT_EQ(Item(window, ID_EDIT_STRINGS)->text(), QString("&Edit strings manually"));
        // The KELM menu has no Flash Eprom popup, so its write command is absent.
        EXPECT_EQ(Item(window, ID_WRITE_FLASH), nullptr);
    });
}

TEST_F(MainWindowTest, LanguageGenerationModeShowsTheMorMenuWithoutLinkOrToolbar) {
    // Edit mode shows the MOR menu even with the KELM family set, and opens no link, so g_pComm
    // and g_pCommLog stay null.
    g_LanguageEditMode = TRUE;
    g_DeviceFamily = kFamilyKelm;
    RunMainWindow([](CDiagnosisDlg& window) {
        EXPECT_EQ(window.Menu()->objectName(), QString::number(IDR_MENU_MOR));
        EXPECT_EQ(Item(window, ID_SAVE_LANGUAGE)->text(), QString("Sa&ve language modifications"));
        EXPECT_EQ(Item(window, ID_EDIT_STRINGS)->text(), QString("E&dit strings"));
        EXPECT_FALSE(window.ToolBar()->IsButtonEnabled(ID_TOOL_CONNECT));
        EXPECT_EQ(g_pComm, nullptr);
        EXPECT_EQ(g_pCommLog, nullptr);
        // Connect and the KELM parameter commands do nothing here.
        QTest::keyClick(&window, Qt::Key_F2);
        // With no link, F2 and these parameter commands must not connect; the status bar still
        // reports no connection afterwards.
        window.OnCommand(ID_SHOW_PARAMETERS);
        window.OnCommand(ID_CHANGE_PARAMETERS);
        EXPECT_FALSE(window.StatusBar()->IsConnected());
    });
}

// The parameter pages read their values, so their labels can be edited in place.
TEST_F(MainWindowTest, LanguageGenerationModeOpensTheParameterDatabase) {
    g_LanguageEditMode = TRUE;
    g_DeviceFamily = kFamilyMor;
    // Opening fails before the start, so a value read inside the window can only come from the
    // database that the start opened in edit mode.
    ASSERT_FALSE(g_ParamDatabase.Open("DSN=kelmcom-none")) << "no data source before the start";
    RunMainWindow([](CDiagnosisDlg&) {
        NumValueRec value;
        // Succeeds only when the start has opened the parameter database.
        EXPECT_TRUE(g_ParamDatabase.GetNumValue(3, &value, nullptr));
    });
}

TEST_F(MainWindowTest, MenuPromptsShowInTheStatusBar) {
    StartController(sim::Family::Mor);
    RunMainWindow([](CDiagnosisDlg& window) {
        CLedStatusBar& bar = *window.StatusBar();
        // A command number sets the prompt to that command's text.
        window.OnMenuSelect(ID_EXIT, 0);
        EXPECT_EQ(bar.Text(kStatusPartPrompt), QString("Closes the application"));
        // With command 0, flags 0x10 leave the prompt as it was, as does command 0xF060; flags
        // 0xFFFF with command 0 clear it.
        window.OnMenuSelect(0, 0x10);
        EXPECT_EQ(bar.Text(kStatusPartPrompt), QString("Closes the application")) << "a popup leaves it";
        window.OnMenuSelect(0xF060, 0);
        EXPECT_EQ(bar.Text(kStatusPartPrompt), QString("Closes the application")) << "a system command too";
        // ID_ACCEL_HIDDEN has no text, so the prompt is emptied rather than kept from the previous
        // selection.
        window.OnMenuSelect(ID_ACCEL_HIDDEN, 0);
        EXPECT_EQ(bar.Text(kStatusPartPrompt), QString()) << "a command without a text empties it";
        window.OnMenuSelect(ID_CONNECT, 0);
        EXPECT_EQ(bar.Text(kStatusPartPrompt), QString("Connect the diagnosis software to the MOR"));
        window.OnMenuSelect(0, 0xFFFF);
        EXPECT_EQ(bar.Text(kStatusPartPrompt), QString()) << "a closed menu empties it";
    });
}

// Also the commands above the language texts (save language, address) show their own text; Misuse
// has none and empties the prompt.
TEST_F(MainWindowTest, EveryMenuCommandOfBothFamiliesButMisuseHasAPrompt) {
    StartController(sim::Family::Mor);
    RunMainWindow([](CDiagnosisDlg& window) {
        CLedStatusBar& bar = *window.StatusBar();
        // Items of both menus are checked, including KELM items absent from the MOR menu now
        // shown.
        for (const MenuDef* menu : {&MorMenu(), &KelmMenu()}) {
            for (const MenuPopupDef& popup : menu->popups) {
                for (const MenuItemDef& item : popup.items) {
                    // Command 0 marks separators, and Misuse is the one command without a prompt;
                    // every other item must give a non-empty text that is not kDefaultText.
                    if (item.command == 0 || item.command == ID_MISUSE) {
                        continue;
                    }
                    window.OnMenuSelect(item.command, 0);
                    const QString prompt = bar.Text(kStatusPartPrompt);
                    EXPECT_FALSE(prompt.isEmpty()) << item.text;
                    EXPECT_NE(prompt, QString(kDefaultText)) << item.text;
                }
            }
        }
        window.OnMenuSelect(ID_SAVE_LANGUAGE, 0);
        EXPECT_EQ(bar.Text(kStatusPartPrompt), QString("Saves the texts as a language file"));
        window.OnMenuSelect(ID_MISUSE, 0);
        EXPECT_EQ(bar.Text(kStatusPartPrompt), QString());
    });
}

// At the size the window opens with, beside the simulated controller's hardware description.
TEST_F(MainWindowTest, EveryPromptShowsWholeAtTheDefaultSize) {
    StartController(sim::Family::Mor);
    RunMainWindow([](CDiagnosisDlg& window) {
        CLedStatusBar& bar = *window.StatusBar();
        // A hardware description this long narrows the prompt part, the case every prompt must fit
        // beside.
        bar.SetText(kStatusPartHardware, "MOR2X HW05");
        for (const MenuPopupDef& popup : MorMenu().popups) {
            for (const MenuItemDef& item : popup.items) {
                window.OnMenuSelect(item.command, 0);
                // The text's width plus 12 pixels must stay within the prompt part's edge.
                const QString prompt = bar.Text(kStatusPartPrompt);
                // Both margins and the shaded frame's lines.
                EXPECT_LE(bar.fontMetrics().horizontalAdvance(prompt) + 12,
                          bar.PartEdges()[kStatusPartPrompt])
                    << prompt.toStdString() << " in a window " << window.width() << " wide";
            }
        }
    });
}

// A chosen language with longer prompts widens the window at once, as the start does, as far as the
// screen lets it.
TEST_F(MainWindowTest, ALanguageWithLongerPromptsWidensTheWindowAtOnce) {
    StartController(sim::Family::Mor);
    const std::string prompt = "Verbindet das Programm mit dem Steuergeraet des Gelenks";
    const std::string tooLong = "Beendet das Diagnoseprogramm, nachdem die Verbindung zum Steuergeraet des "
                                "Gelenks ordnungsgemaess getrennt wurde, und schliesst alle Fenster";
    // A language file numbered 49 in the languages folder: the FILEINFO header, then entries
    // written as $$${id}text$$$. Id 2702 becomes the connect prompt, as the assertion below shows;
    // the text for 2701 is wider than any screen, so the window may only grow as far as the screen
    // allows.
    std::filesystem::create_directory(m_folder / "languages");
    std::ofstream(m_folder / "languages" / "49_mor.lan", std::ios::binary)
        << "[FILEINFO]\nLanguage=Deutsch\nVersion=1.0\nCreator=Service\nDate of last modification=24-01-01\n"
        << "Comment=test\n\n\n$$${2701}" << tooLong << "$$$\n$$${2702}" << prompt << "$$$\n";
    RunMainWindow([&prompt](CDiagnosisDlg& window) {
        CLedStatusBar& bar = *window.StatusBar();
        bar.SetText(kStatusPartHardware, "MOR2X HW05");
        const int before = window.width();
        // The language dialog is modal, so its answer is scripted before the command opens it; the
        // combo box and the OK button are found by their control numbers used as object names.
        OnNextDialog<CSelectLanguageDlg>([](CSelectLanguageDlg& dialog) {
            auto* list = dialog.findChild<QComboBox*>("1138");
            list->setCurrentIndex(list->findText("Deutsch"));
            dialog.findChild<QPushButton*>("1")->click();
        });
        // Choosing the language must resize the window right away, with no new start.
        window.OnCommand(ID_CHOOSE_LANGUAGE);
        window.OnMenuSelect(ID_CONNECT, 0);
        ASSERT_EQ(bar.Text(kStatusPartPrompt).toStdString(), prompt);
        EXPECT_GT(window.width(), before);
        EXPECT_LE(bar.fontMetrics().horizontalAdvance(QString::fromStdString(prompt)) + 12,
                  bar.PartEdges()[kStatusPartPrompt]);
        EXPECT_TRUE(window.screen()->availableGeometry().contains(window.frameGeometry()))
            << "a prompt longer than the screen allows";
    });
}

TEST_F(MainWindowTest, F2ConnectsAndF3SendsTheStopTelegram) {
    StartController(sim::Family::Mor);
    RunMainWindow([this](CDiagnosisDlg& window) {
        // Link delays run at full scale while linkTimes lives, restored when it leaves scope.
        ScopedDelayScale linkTimes(1.0);
        EXPECT_TRUE(window.ToolBar()->IsButtonChecked(ID_TOOL_DISCONNECT));
        QTest::keyClick(&window, Qt::Key_F2);
        ASSERT_TRUE(g_pComm->IsConnected()) << ::testing::PrintToString(Messages());
        EXPECT_TRUE(window.StatusBar()->IsLedLit(kStatusPartConnectedLed));
        EXPECT_TRUE(window.ToolBar()->IsButtonChecked(ID_TOOL_CONNECT));
        // The first connect sends exactly one handshake.
        EXPECT_TRUE(m_sim->WaitForHandshakes(1, kTelegramWait));

        // A second F2 while already connected must send nothing.
        QTest::keyClick(&window, Qt::Key_F2);

        QTest::keyClick(&window, Qt::Key_F3);
        EXPECT_FALSE(window.StatusBar()->IsLedLit(kStatusPartConnectedLed));
        EXPECT_TRUE(window.ToolBar()->IsButtonChecked(ID_TOOL_DISCONNECT));
        EXPECT_TRUE(m_sim->WaitForTelegram(kMorStopService, kTelegramWait));
        // A handshake of the second F2 would have come before the stop telegram.
        EXPECT_EQ(m_sim->HandshakeCount(), 1) << "connect while connected does nothing";
        // The link closes only once the stop answer is processed, so events are pumped until it
        // is.
        EXPECT_TRUE(ProcessEventsUntil([] { return !g_pComm->IsConnected(); }))
            << "closed on the stop answer";

        // The toolbar command connects again; clearing the received list leaves the stop sent at
        // exit, checked after the window ends, as the only one looked for.
        window.OnCommand(ID_TOOL_CONNECT);
        EXPECT_TRUE(g_pComm->IsConnected());
        EXPECT_TRUE(m_sim->WaitForHandshakes(2, kTelegramWait));
        m_sim->ClearReceived();
    });
    EXPECT_TRUE(m_sim->WaitForTelegram(kMorStopService, kTelegramWait)) << "stop telegram at exit";
}

TEST_F(MainWindowTest, ExitAndTitleBarCloseSendTheStopTelegramBeforeTheWindowCloses) {
    StartController(sim::Family::Kelm);
    g_DeviceFamily = kFamilyKelm;
    // The result is the code the main window ended with.
    const int result = RunMainWindow([this](CDiagnosisDlg& window) {
        {
            // The braces end the full-scale delays before the close, so the close runs with the
            // fixture's delays.
            ScopedDelayScale linkTimes(1.0);
            QTest::keyClick(&window, Qt::Key_F2);
        }
        ASSERT_TRUE(g_pComm->IsConnected()) << ::testing::PrintToString(Messages());
        // close() only starts closing: the window sends the stop request and stays open until its
        // answer arrives.
        window.close();
        EXPECT_TRUE(window.IsClosing());
        EXPECT_TRUE(m_sim->WaitForTelegram(kKelmStopService, kTelegramWait));
        EXPECT_TRUE(window.isVisible()) << "the window waits for the stop request";
    });
    // A close from the title bar ends with IDCANCEL, unlike Exit, which gives IDOK; afterwards the
    // link object is gone and every wait cursor has been undone.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(g_pComm, nullptr);
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
}

TEST_F(MainWindowTest, EscAndEnterDoNothing) {
    StartController(sim::Family::Mor);
    const int result = RunMainWindow([](CDiagnosisDlg& window) {
        // Escape and Return would end a plain dialog, and F1 is pressed too; none of them may
        // close the window.
        QTest::keyClick(&window, Qt::Key_Escape);
        QTest::keyClick(&window, Qt::Key_Return);
        QTest::keyClick(&window, Qt::Key_F1);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(window.IsClosing());
    });
    EXPECT_EQ(result, IDOK) << "ended by Exit";
}

TEST_F(MainWindowTest, AFailedConnectChecksDisconnectAndWarns) {
    StartController(sim::Family::Mor);
    // With the Silent fault the simulator answers nothing, so the connect gets no reply.
    m_sim->SetFault(sim::Fault{sim::FaultKind::Silent, std::nullopt});
    RunMainWindow([this](CDiagnosisDlg& window) {
        QTest::keyClick(&window, Qt::Key_F2);
        // The link object exists but stays unconnected, the warning is shown, and toolbar and
        // status bar both go back to the disconnected state.
        EXPECT_FALSE(g_pComm->IsConnected());
        EXPECT_TRUE(Contains(Messages(), kNoResponse)) << ::testing::PrintToString(Messages());
        EXPECT_TRUE(window.ToolBar()->IsButtonChecked(ID_TOOL_DISCONNECT));
        EXPECT_FALSE(window.StatusBar()->IsConnected());
    });
}

TEST_F(MainWindowTest, KelmParameterCommandsQueueNothingWhileNotConnected) {
    StartController(sim::Family::Kelm);
    g_DeviceFamily = kFamilyKelm;
    RunMainWindow([this](CDiagnosisDlg& window) {
        ScopedDelayScale linkTimes(1.0);
        // These must not queue reads while unconnected; a queued read would reach the simulator
        // ahead of the one below and raise the count.
        window.OnCommand(ID_SHOW_PARAMETERS);
        window.OnCommand(ID_CHANGE_PARAMETERS);
        QTest::keyClick(&window, Qt::Key_F2);
        ASSERT_TRUE(g_pComm->IsConnected());
        // Waits until the version is shown and the link is idle, so the connect's own telegrams
        // are over before counting.
        ASSERT_TRUE(ProcessEventsUntil([&window] {
            return !window.StatusBar()->Text(kStatusPartVersion).isEmpty() && g_pComm->IsIdle();
        }));

        // Connected, it reads; a read left waiting by the commands above would have gone before.
        bool listShown = false;
        // The list is closed as soon as it appears; listShown marks that the read behind it
        // finished.
        OnNextDialog<CKelmParameterDlg>([&listShown](CKelmParameterDlg& list) {
            listShown = true;
            list.reject();
        });
        window.OnCommand(ID_SHOW_PARAMETERS);
        ASSERT_TRUE(ProcessEventsUntil([&listShown] { return listShown; }));
        const auto received = m_sim->ReceivedTelegrams();
        // Exactly kKelmReadFrames read telegrams, the frames of a single read.
        EXPECT_EQ(std::count_if(received.begin(), received.end(),
                                [](const auto& t) { return t.service == kKelmReadParametersService; }),
                  kKelmReadFrames);
    });
}

} // namespace
