/*
 * Exercises CTextServer's text lookup order, its loading and saving of language files, header
 * parsing and error messages. Each test runs in a fresh temporary base directory with scripted UI
 * services that record every message shown. Entries take the form "$$${NNN}text$$$", and slot n
 * answers text id 10000+n, as the expectations show (slot 001 gives 10001, slot 1600 gives 11600).
 * The server keeps a current and a reference table, and g_LoadAsReference decides which one a load
 * fills.
 */
#include "Globals.h"
#include "LanguageFile.h"
#include "LanguageFileInfo.h"
#include "ScriptedUiServices.h"
#include "StringTable.h"
#include "TextServer.h"
#include "app_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The slot ranges a language file carries, as the format defines them.
const std::vector<std::pair<int, int>> kRanges = {{1, 129},     {250, 410},   {600, 780},   {1600, 2020},
                                                  {2500, 2513}, {3050, 3143}, {3200, 3262}, {3300, 3700}};

class TextServerTest : public ::testing::Test {
  protected:
    // Globals are reset before each test so that a language number, family or base directory from
    // an earlier test cannot leak in. The process id and test name keep directories of parallel
    // runs apart, and remove_all clears leftovers from an aborted run.
    void SetUp() override {
        ResetGlobals();
        dir = fs::temp_directory_path() / ("text_server_test_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "languages");
        // The server resolves file names such as "/languages/7_mor.lan" by appending them to
        // g_BaseDir, as the missing-file test checks.
        g_BaseDir = dir.string();
        SetUi(&ui);
    }
    void TearDown() override {
        // The UI hook is detached before the directory goes, so nothing reports into a destroyed
        // ScriptedUiServices.
        SetUi(nullptr);
        fs::remove_all(dir);
        ResetGlobals();
    }

    void WriteLanguageFile(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / "languages" / name, std::ios::binary) << bytes;
    }
    std::string ReadLanguageFile(const std::string& name) {
        std::ifstream in(dir / "languages" / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Loads bytes as the language in use (or the base language with asReference).
    BOOL Load(CTextServer& server, const std::string& bytes, bool asReference = false) {
        // Every call writes the same file name, so a second Load overwrites the first file. Data
        // already read into a table stays put.
        WriteLanguageFile("7_mor.lan", bytes);
        LanguageInfo info;
        info.fileName = "/languages/7_mor.lan";
        server.SetLanguageInfo(info);
        // This flag picks the table LoadLanguageFile fills: the reference table when set,
        // otherwise the current one.
        g_LoadAsReference = asReference;
        return server.LoadLanguageFile();
    }

    fs::path dir;
    ScriptedUiServices ui;
};

TEST_F(TextServerTest, LookupOrderCurrentReferenceBuiltInDefault) {
    CTextServer server;
    // Slot 131 lies between the ranges 1..129 and 250..410, so id 10131 has no built-in text.
    ASSERT_TRUE(Load(server, "$$${001}ref 10001$$$\n$$${002}ref 10002$$$\n$$${131}ref 10131$$$\n", true));
    // Slot 003 with nothing between the markers stores an empty text, which later counts as a real
    // text.
    ASSERT_TRUE(Load(server, "$$${001}cur 10001$$$\n$$${003}$$$\n"));
    ASSERT_TRUE(server.SetText(12000, "set 12000"));

    struct Case {
        UINT id;
        std::string text;
    };
    const Case cases[] = {
        {10001, "cur 10001"},        // current before reference
        {10002, "ref 10002"},        // reference before built-in
        {10003, ""},                 // an empty text is a text
        {10131, "ref 10131"},        // reference where nothing is built in
        {10010, BuiltInText(10010)}, // built-in
        {12000, "set 12000"},        // SetText
        {12001, BuiltInText(12001) ? BuiltInText(12001) : kDefaultText},
        {10130, kDefaultText},       // nothing anywhere
        {101, "Info about MOR_COM"}, // below 10000: built-in only
        {14000, kDefaultText},       // outside the language ids
        {40000, kDefaultText},
        {40001, kDefaultText}, // above 40000: always the default
        {57344, kDefaultText}, // ... even with a built-in text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(server.LoadText(c.id), c.text) << c.id;
    }
    // GetBaseText skips the current table. 10003 is empty only there, so the base lookup falls
    // through to the default.
    EXPECT_EQ(server.GetBaseText(10001), "ref 10001");
    EXPECT_EQ(server.GetBaseText(10003), kDefaultText);
    EXPECT_EQ(server.GetBaseText(10010), BuiltInText(10010));
    EXPECT_TRUE(server.HasResourceText(12701));
    EXPECT_FALSE(server.HasResourceText(40052));

    // FreeTexts drops the current table, including SetText entries, but keeps the reference table:
    // 10001 reverts to the reference text.
    server.FreeTexts();
    EXPECT_EQ(server.LoadText(10001), "ref 10001");
    EXPECT_EQ(server.LoadText(12000), BuiltInText(12000) ? BuiltInText(12000) : kDefaultText);
}

TEST_F(TextServerTest, SetTextOnlyForLanguageIds) {
    CTextServer server;
    for (int id : {-1, 0, 101, 9999, 14000, 40001}) {
        EXPECT_FALSE(server.SetText(id, "x")) << id;
        // The expected value comes from a fresh server, so the test does not depend on what the
        // built-in table holds for that id.
        EXPECT_EQ(server.LoadText(id), CTextServer().LoadText(id));
    }
    // 10000 and 13999 are the two ends of the accepted range, and 10600 lies inside it.
    for (int id : {10000, 10600, 13999}) {
        EXPECT_TRUE(server.SetText(id, "new")) << id;
        EXPECT_EQ(server.LoadText(id), "new");
    }
}

TEST_F(TextServerTest, TextsAreCopiesThatLaterCallsLeaveAlone) {
    CTextServer server;
    server.SetText(10600, "first");
    // a and b are taken before the text is replaced and the tables freed, and must keep their old
    // values.
    std::string a = server.LoadText(10600);
    std::string b = server.LoadText(101);
    server.SetText(10600, "second");
    server.FreeTexts();
    EXPECT_EQ(a, "first");
    EXPECT_EQ(b, "Info about MOR_COM");
}

// A full file as the writer produces it: every slot of the ranges, with line breaks, German
// characters and an empty text among them.
std::string FixtureFile() {
    // The header values are raw Windows-1252 bytes, and three line ends separate the header from
    // the first entry, exactly as the writer emits them.
    std::string file = "[FILEINFO]\nLanguage=german\nVersion=1.0, beta\nCreator=W\xFC"
                       "rth\nDate of last modification=24-05-01  10.15\nComment=a, b; c\n\n\n";
    for (auto [first, last] : kRanges) {
        for (int slot = first; slot <= last; ++slot) {
            char number[8];
            // "%03d" pads slot 1 to "001" and leaves slot 1600 as "1600".
            std::snprintf(number, sizeof number, "%03d", slot);
            std::string text = "Text " + std::to_string(slot);
            if (slot == 1) {
                // Slot 1 mixes "\r\n", a lone "\n" and a Windows-1252 Ä, so both line-end forms
                // and the code page conversion are checked.
                text = "Fehler!\r\n Zeile 2\n\xC4nderung";
            } else if (slot == 2) {
                text.clear();
            } else if (slot == 3700) {
                // An entry, from its opening marker up to the closing one, may span 300
                // characters. After "$$${3700}" (9 characters), 291 is the longest text that fits.
                text = std::string(291, 'x');
            }
            file += "$$${" + std::string(number) + "}" + text + "$$$\n";
        }
    }
    return file;
}

TEST_F(TextServerTest, SaveAndLoadRoundTripIsByteExact) {
    const std::string fixture = FixtureFile();
    WriteLanguageFile("49_mor.lan", fixture);
    std::optional<LanguageInfo> info = ReadLanguageFileInfo((dir / "languages/49_mor.lan").string());
    ASSERT_TRUE(info);
    g_LanguageNumber = 49;

    CTextServer server;
    // Selecting with the header read from the file loads its entries into the current table.
    ASSERT_TRUE(server.SelectLanguage(TRUE, *info));
    EXPECT_EQ(server.GetLanguageInfo().fileName, "/languages/49_mor.lan");
    // The Windows-1252 Ä in the file comes back as the UTF-8 bytes of Ä.
    EXPECT_EQ(server.LoadText(10001), "Fehler!\r\n Zeile 2\n\xC3\x84nderung");
    EXPECT_EQ(server.LoadText(10002), "");

    // The file is deleted first, so the saved bytes can only come from the server's tables and
    // header record.
    fs::remove(dir / "languages/49_mor.lan");
    ASSERT_TRUE(server.SaveLanguageFile());
    std::string saved = ReadLanguageFile("49_mor.lan");
    EXPECT_EQ(saved, fixture);
    EXPECT_TRUE(
        saved.starts_with("[FILEINFO]\nLanguage=german\nVersion=1.0, beta\nCreator=W\xFCrth\n"
                          "Date of last modification=24-05-01  10.15\nComment=a, b; c\n\n\n$$${001}"));
    EXPECT_TRUE(ui.MessageTexts().empty());
    // A single directory entry shows that saving left no extra file beside the language file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "languages"), fs::directory_iterator()), 1);
}

TEST_F(TextServerTest, SaveWritesEverySlotOfTheRangesWithBuiltInOrDefaultTexts) {
    g_DeviceFamily = kFamilyKelm;
    g_LanguageNumber = 3;
    CTextServer server;
    // Nothing is loaded, so the header record is empty and the slots take built-in or default
    // texts.
    ASSERT_TRUE(server.SelectLanguage(FALSE, {}));
    server.SetText(10600, "&Programm");
    server.SetText(10000, "never written");
    ASSERT_TRUE(server.SaveLanguageFile());
    // Saving writes 3_kelm.lan for the KELM family, not the 3_mor.lan name that start-up reads.
    EXPECT_FALSE(fs::exists(dir / "languages/3_mor.lan"));
    std::string saved = ReadLanguageFile("3_kelm.lan");

    EXPECT_TRUE(saved.starts_with("[FILEINFO]\nLanguage=\nVersion=\nCreator=\nDate of last modification=\n"
                                  "Comment=\n\n\n$$${001}"));
    LanguageFileParse parse = ParseLanguageEntries(saved);
    ASSERT_TRUE(parse.ok) << parse.error;
    // 1464 is the sum of the range sizes: 129 + 161 + 181 + 421 + 14 + 94 + 63 + 401.
    ASSERT_EQ(parse.entries.size(), 1464u);
    std::size_t i = 0;
    for (auto [first, last] : kRanges) {
        for (int slot = first; slot <= last; ++slot, ++i) {
            ASSERT_EQ(parse.entries[i].slot, slot);
        }
    }
    EXPECT_NE(saved.find("\n$$${009}"), std::string::npos);
    EXPECT_NE(saved.find("\n$$${600}&Programm$$$\n"), std::string::npos);
    EXPECT_NE(saved.find("\n$$${010}" + server.LoadText(10010) + "$$$\n"), std::string::npos);
    // Slot 3700 has neither a set nor a built-in text, so the default text is written in its
    // place.
    EXPECT_NE(saved.find("\n$$${3700}" + std::string(kDefaultText) + "$$$\n"), std::string::npos);
    // Slot 130 falls between two ranges, so it is never written.
    EXPECT_EQ(saved.find("$$${130}"), std::string::npos);
    // Id 10000 maps to slot 0, which lies in no range, so its text is not saved.
    EXPECT_EQ(saved.find("never written"), std::string::npos);
    EXPECT_TRUE(ui.MessageTexts().empty());
}

TEST_F(TextServerTest, BadFileDropsEveryTextOfTheTable) {
    const std::string good = "$$${002}kept?$$$\n";
    struct Case {
        const char* what;
        std::string file;
    };
    // Each malformed tail follows a well-formed entry, showing that the error discards entries
    // already read from the same file.
    const Case cases[] = {
        {"marker at the very end", good + "$$$"},
        {"marker and brace at the end", good + "$$${"},
        {"no closing marker", good + "$$${003}text\n"},
        {"entry shorter than 8", good + "$$${1}$$$"},
        {"entry longer than 300", good + "$$${003}" + std::string(293, 'x') + "$$$"},
        {"slot 0", good + "$$${000}zero$$$"},
        {"slot 4000", good + "$$${4000}big$$$"},
        {"no number", good + "$$${abc}text$$$"},
        {"four-digit entry without room for its number", good + "$$${1000$$$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTextServer server;
        // A text set before the load must also be gone after the failed load, not just the file's
        // own entries.
        server.SetText(10005, "set before");
        EXPECT_FALSE(Load(server, c.file));
        EXPECT_EQ(server.LoadText(10002), CTextServer().LoadText(10002));
        EXPECT_EQ(server.LoadText(10005), CTextServer().LoadText(10005));

        // A good reference load comes first so the failed reference load has an earlier table to
        // drop.
        ASSERT_TRUE(Load(server, "$$${002}base$$$", true));
        EXPECT_FALSE(Load(server, c.file, true));
        EXPECT_EQ(server.GetBaseText(10002), CTextServer().GetBaseText(10002));
    }
    // Malformed content is signalled only by the return value, and no message is shown for it.
    EXPECT_TRUE(ui.MessageTexts().empty());
}

TEST_F(TextServerTest, EntryLimitsAndNumberForms) {
    CTextServer server;
    // The first and fourth entries sit exactly at the 300-character limit, with 292 text
    // characters after three digits and 291 after four. Text after the last closing marker is
    // ignored.
    ASSERT_TRUE(Load(server, "$$${001}" + std::string(292, 'a') + "$$$" + "$$${1600}A$$$" + "$$${0042}x$$$" +
                                 "$$${3999}" + std::string(291, 'b') + "$$$ tail without markers"));
    EXPECT_EQ(server.LoadText(10001), std::string(292, 'a'));
    EXPECT_EQ(server.LoadText(11600), "A");
    // "$$${0042}" is read as slot 042, and the fourth zero-led character group leaves "}" as the
    // start of the text.
    EXPECT_EQ(server.LoadText(10042), "}x");
    EXPECT_EQ(server.LoadText(13999), std::string(291, 'b'));
}

TEST_F(TextServerTest, FileWithoutEntriesLoadsAndChangesNothing) {
    CTextServer server;
    server.SetText(10005, "mine");
    // A header without entries is a successful load, unlike a malformed one, and leaves the tables
    // as they were.
    EXPECT_TRUE(Load(server, "[FILEINFO]\nLanguage=x\nVersion=1\n\n\n"));
    EXPECT_EQ(server.LoadText(10005), "mine");
}

TEST_F(TextServerTest, MissingFileIsReportedWithItsPath) {
    CTextServer server;
    LanguageInfo info;
    info.fileName = "/languages/9_mor.lan";
    server.SetLanguageInfo(info);
    EXPECT_FALSE(server.LoadLanguageFile());
    ASSERT_EQ(ui.MessageTexts().size(), 1u);
    // The message carries the full path, base directory included.
    EXPECT_NE(ui.MessageTexts()[0].find(g_BaseDir + "/languages/9_mor.lan"), std::string::npos);
}

// Start-up reads the configured language file: a pipe there is refused at once, not waited on.
TEST_F(TextServerTest, LanguageFileThatIsAPipeIsRefusedAtOnce) {
    const std::string path = (dir / "languages/3_mor.lan").string();
    // Opening a pipe for reading would block until a writer appears, so the server has to refuse
    // it rather than wait.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    g_LanguageNumber = 3;
    std::strcpy(g_LanguageName, "german");
    CTextServer server;
    EXPECT_FALSE(server.InitLanguage());
    ASSERT_EQ(ui.MessageTexts().size(), 1u);
    // The refusal is reported with the message text of the invalid_argument error code.
    EXPECT_EQ(ui.MessageTexts()[0], "Cannot open the file " + path + ":\n" +
                                        std::make_error_code(std::errc::invalid_argument).message());
    EXPECT_EQ(server.LoadText(10002), CTextServer().LoadText(10002));
}

// The language list reads each file's header: a pipe there is refused at once, not waited on.
TEST_F(TextServerTest, LanguageHeaderOfAPipeIsRefusedAtOnce) {
    const std::string path = (dir / "languages/3_mor.lan").string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::optional<LanguageInfo> info;
    ReturnsPromptly(
        [&] {
            info = ReadLanguageFileInfo(path);
            // The lambda's result is the optional, checked below, so it returns an empty error
            // code.
            return std::error_code{};
        },
        path, O_WRONLY);
    EXPECT_FALSE(info);
}

TEST_F(TextServerTest, SaveThroughASymbolicLinkWritesTheFileItNames) {
    fs::create_directory(dir / "shared");
    std::ofstream(dir / "shared/english.lan") << "old file";
    // The relative link target resolves from the languages folder to shared/english.lan.
    fs::create_symlink("../shared/english.lan", dir / "languages/1_mor.lan");
    CTextServer server;
    ASSERT_TRUE(server.SaveLanguageFile());
    EXPECT_TRUE(ui.MessageTexts().empty());
    // Saving keeps the link and writes its target, leaving no other file in the shared folder.
    EXPECT_TRUE(fs::is_symlink(dir / "languages/1_mor.lan"));
    std::ifstream in(dir / "shared/english.lan", std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(saved.starts_with("[FILEINFO]\n")) << saved.substr(0, 20);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "shared"), fs::directory_iterator()), 1);
}

TEST_F(TextServerTest, LoadAsReferenceClearsTheRecord) {
    CTextServer server;
    ASSERT_TRUE(Load(server, "$$${002}base$$$", true));
    // A reference load leaves the server without a recorded language file, so only the current
    // language counts as loaded.
    EXPECT_FALSE(server.HasLanguageFile());
    EXPECT_EQ(server.LoadText(10002), "base");
}

TEST_F(TextServerTest, InitLanguageReadsTheMorFileForBothFamilies) {
    g_DeviceFamily = kFamilyKelm;
    g_LanguageNumber = 3;
    // Both files exist, yet start-up takes the MOR one even for the KELM family.
    WriteLanguageFile("3_mor.lan", "$$${002}aus MOR$$$");
    WriteLanguageFile("3_kelm.lan", "$$${002}aus KELM$$$");
    std::strcpy(g_LanguageName, "german");
    g_LoadAsReference = TRUE;
    CTextServer server;
    EXPECT_TRUE(server.InitLanguage());
    // InitLanguage always loads into the current table and clears the reference flag.
    EXPECT_FALSE(g_LoadAsReference);
    EXPECT_EQ(server.GetLanguageInfo().fileName, "/languages/3_mor.lan");
    EXPECT_EQ(server.LoadText(10002), "aus MOR");
}

TEST_F(TextServerTest, InitLanguageKeepsBuiltInTextsForTheDefaultLanguage) {
    WriteLanguageFile("1_mor.lan", "$$${002}loaded$$$");
    // Each of these names counts as the default language. InitLanguage returns false without a
    // message and ignores 1_mor.lan.
    for (const char* name : {"", "default", "default (english)", "my default"}) {
        std::strcpy(g_LanguageName, name);
        CTextServer server;
        EXPECT_FALSE(server.InitLanguage()) << name;
        EXPECT_EQ(server.LoadText(10002), CTextServer().LoadText(10002));
    }
    EXPECT_TRUE(ui.MessageTexts().empty());
}

TEST_F(TextServerTest, SaveRefusesWhatTheReaderWouldRefuseOrChange) {
    struct Case {
        const char* what;
        int id;
        std::string text;
        std::string field; // comment of the header
        std::string named; // expected in the message
    };
    // Each case is something the reader would refuse or read back differently. The message must
    // name the offending id, or the header field by its key.
    const Case cases[] = {
        {"text too long", 10001, std::string(293, 'x'), "", "10001"},
        {"four-digit text too long", 11600, std::string(292, 'x'), "", "11600"},
        {"text with $$$", 10250, "a$$$b", "", "10250"},
        {"text ending with $", 10600, "price $", "", "10600"},
        {"text outside Windows-1252", 13300, "\xE2\x86\x92", "", "13300"},
        {"header field with line feed", 10001, "ok", "two\nlines", "Comment"},
        {"header field with carriage return", 10001, "ok", "two\rlines", "Comment"},
        {"header field with $$$", 10001, "ok", "a$$$", "Comment"},
    };
    // The old file must survive every refused save byte for byte, with no temporary file left
    // beside it.
    WriteLanguageFile("1_mor.lan", "old file");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.ClearRecord();
        CTextServer server;
        LanguageInfo info;
        info.languageName = "english";
        info.comment = c.field;
        server.SetLanguageInfo(info);
        server.SetText(c.id, c.text);
        EXPECT_FALSE(server.SaveLanguageFile());
        ASSERT_EQ(ui.MessageTexts().size(), 1u);
        EXPECT_NE(ui.MessageTexts()[0].find(c.named), std::string::npos) << ui.MessageTexts()[0];
        EXPECT_EQ(ReadLanguageFile("1_mor.lan"), "old file");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "languages"), fs::directory_iterator()), 1);
    }
}

TEST_F(TextServerTest, SaveIntoAMissingFolderReportsAndWritesNothing) {
    // Saving must neither create the missing folder nor write elsewhere.
    fs::remove_all(dir / "languages");
    CTextServer server;
    EXPECT_FALSE(server.SaveLanguageFile());
    ASSERT_EQ(ui.MessageTexts().size(), 1u);
    EXPECT_NE(ui.MessageTexts()[0].find("1_mor.lan"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "languages"));
}

TEST(LanguageFileInfo, ReadsTheHeaderKeysVerbatim) {
    // The section name matches regardless of case, and keys before it are ignored. Key names and
    // values are trimmed, and surrounding quotes are stripped. The first occurrence of a key wins,
    // the header ends before the entries, and Latin-1 é turns into UTF-8.
    std::optional<LanguageInfo> info = ParseLanguageFileInfo(
        "; made by hand\r\n[other]\r\nLanguage=wrong\r\n[FileInfo]\r\n  language = french, belgian \r\n"
        "Version=\"2.0\"\r\nCreator=Ren\xE9\r\nDate of last modification=24-01-02\r\nComment=a=b, c\r\n"
        "Language=second\r\n\r\n\r\n$$${001}Comment=not a key$$$\n");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->languageName, "french, belgian");
    EXPECT_EQ(info->version, "2.0");
    EXPECT_EQ(info->creator, "Ren\xC3\xA9");
    EXPECT_EQ(info->date, "24-01-02");
    EXPECT_EQ(info->comment, "a=b, c");
    // The parser only reads text, so the file name stays empty.
    EXPECT_EQ(info->fileName, "");
}

TEST(LanguageFileInfo, ClipsLongValuesAndNeedsTheFirstFourKeys) {
    const std::string full = "[FILEINFO]\nLanguage=" + std::string(40, 'L') +
                             "\nVersion=1\nCreator=" + std::string(70, 'C') +
                             "\nDate of last modification=d\nComment=" + std::string(300, 'x') + "\n";
    std::optional<LanguageInfo> info = ParseLanguageFileInfo(full);
    ASSERT_TRUE(info);
    // Values are clipped: the language to 30, the creator to 62 and the comment to 253 characters.
    EXPECT_EQ(info->languageName, std::string(30, 'L'));
    EXPECT_EQ(info->creator, std::string(62, 'C'));
    EXPECT_EQ(info->comment, std::string(253, 'x'));

    EXPECT_TRUE(
        ParseLanguageFileInfo("[FILEINFO]\nLanguage=a\nVersion=1\nCreator=c\nDate of last modification=d\n"));
    // Language, version, creator and date must be present and non-empty, while the comment may be
    // missing. Without the section, parsing fails.
    EXPECT_FALSE(
        ParseLanguageFileInfo("[FILEINFO]\nLanguage=a\nVersion=\nCreator=c\nDate of last modification=d\n"));
    EXPECT_FALSE(ParseLanguageFileInfo("[FILEINFO]\nLanguage=a\nVersion=1\nCreator=c\n"));
    EXPECT_FALSE(ParseLanguageFileInfo("Language=a\nVersion=1\nCreator=c\nDate of last modification=d\n"));
    EXPECT_FALSE(ReadLanguageFileInfo("/nonexistent/dir/1_mor.lan"));
}

TEST(LanguageFileInfo, HeaderWrittenByTheProgramReadsBackToTheSameValues) {
    // The reader trims blanks and strips quotes, so the writer must write such values so they read
    // back unchanged.
    const char* const values[] = {"\"2\"", "'2'", "\"\"2\"\"", " 2", "2 ", "\t2", "\"2", "2'", "a \"b\" c"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        const LanguageInfo info{"english", "Tester", value, value, "24-01-02", ""};
        const LanguageFileImage image = BuildLanguageFile(info, [](int) { return std::string("x"); });
        ASSERT_TRUE(image.ok) << image.error;
        const std::optional<LanguageInfo> back = ParseLanguageFileInfo(image.bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->version, value);
        EXPECT_EQ(back->comment, value);
        EXPECT_EQ(back->languageName, "english");
    }
}

} // namespace
