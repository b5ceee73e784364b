/*
 * Tests how the program stores its settings in MOR_COM.CFG: ReadConfigFile loads the scrambled
 * file from the working directory or writes a file of defaults when it is missing or empty,
 * ParseConfigFile reads an unscrambled image of a header and eight tagged records into the
 * globals, and BuildConfigImage and WriteConfigFile produce such an image. The fixture fixes the
 * clock and the scrambling constant so written bytes can be compared with kGoldenDefaultFile, and
 * routes messages to a ScriptedUiServices that records their texts.
 */
#include "CommandLine.h"
#include "ConfigFile.h"
#include "Globals.h"
#include "Scrambler.h"
#include "app_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Clock value handed to the writer through SetConfigClock, so files written in the tests hold the
// same bytes on each run.
constexpr std::int64_t kFixedTime = 1'700'000'000;
constexpr const char* kFormatError = "Error in Format of configfile!";

// Offsets in a file written by the program: header 31 bytes, then records 1 to 8.
constexpr std::size_t kRecordStart[] = {31, 59, 64, 100, 135, 140, 145, 150};
// Each record holds a 2-byte little-endian tag, a 2-byte length and its data; from the offsets,
// records 1, 3 and 4 carry 24, 32 and 31 data bytes and the others one each, so record 8 ends at
// 150 + 4 + 1 = 155.
constexpr std::size_t kFullLength = 155;

// MOR_COM.CFG of defaults written at kFixedTime with the default scrambling constant.
const char* const kGoldenDefaultFile = "5e5a5a4badbfa59fa6a79da9a7889fb29f867ab0bfcccdc3c9c87a8c888a5a5b"
                                       "5a725a9dc9c78b5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5c5a5b5a5a"
                                       "5d5a7a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a"
                                       "5a5a5a5a5e5a795a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a"
                                       "5a5a5a5a5a5a5a5f5a5b5a6a605a5b5a5b615a5b5a6b625a5b5a5a";

// Reads two hex digits per byte; a trailing single digit is ignored.
std::vector<unsigned char> FromHex(const std::string& hex) {
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

class ConfigFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetGlobals();
        g_ConfigReserved = 0;
        g_ScrambleConstant = kDefaultScrambleConstant;
        // ReadConfigFile may write a file of defaults, and fixing its clock keeps those bytes
        // equal to the golden file.
        SetConfigClock([] { return kFixedTime; });
        SetUi(&ui);
    }
    void TearDown() override {
        // Clears the UI and clock again so no later test uses this fixture's recorder or fixed
        // time.
        SetUi(nullptr);
        SetConfigClock({});
        g_ScrambleConstant = kDefaultScrambleConstant;
    }

    std::string ConfigPath() const { return folder.File("MOR_COM.CFG"); }

    // Sets every stored setting to a value other than its default.
    static void SetNonDefaultSettings() {
        std::strcpy(g_PortName, "COM3");
        std::strcpy(g_UserId, "Technician 7");
        std::strcpy(g_LanguageName, "Deutsch");
        g_ConfigReserved = 0x7E;
        g_ControllerAddress = 0x21;
        g_LanguageNumber = 2;
        g_DeviceFamily = kFamilyKelm;
        g_HardwareChoice = kHardwareAskFamily;
    }

    ScratchFolder folder;
    ScriptedUiServices ui;
};

TEST_F(ConfigFileTest, MissingFileIsReplacedByTheGoldenFileOfDefaults) {
    std::strcpy(g_PortName, "COM4");

    // g_BaseDir ends up as the working directory, no file is found there and the defaults are
    // written; the port set above is overwritten with the default.
    ASSERT_TRUE(ReadConfigFile());

    EXPECT_EQ(g_BaseDir, folder.Path().string());
    EXPECT_EQ(ReadBytes(ConfigPath()), FromHex(kGoldenDefaultFile));
    EXPECT_STREQ(g_PortName, "Com1");
    EXPECT_EQ(g_ControllerAddress, 16);
    EXPECT_EQ(g_LanguageNumber, 1);
    EXPECT_STREQ(g_LanguageName, "");
    EXPECT_TRUE(ui.MessageTexts().empty());
}

TEST_F(ConfigFileTest, EmptyFileIsReplacedByDefaults) {
    // A file of zero bytes is treated as missing and rewritten at full length.
    WriteBytes(ConfigPath(), {});

    ASSERT_TRUE(ReadConfigFile());

    EXPECT_EQ(ReadBytes(ConfigPath()).size(), kFullLength);
}

TEST_F(ConfigFileTest, WrittenSettingsReadBackUnchanged) {
    g_BaseDir = folder.Path().string();
    SetNonDefaultSettings();
    ASSERT_TRUE(WriteConfigFile());
    ResetGlobals();
    // ResetGlobals is followed by a zero here, so 0x7E can only come back from the file.
    g_ConfigReserved = 0;

    ASSERT_TRUE(ReadConfigFile());

    EXPECT_STREQ(g_PortName, "COM3");
    EXPECT_STREQ(g_UserId, "Technician 7");
    EXPECT_STREQ(g_LanguageName, "Deutsch");
    EXPECT_EQ(g_ConfigReserved, 0x7E);
    EXPECT_EQ(g_ControllerAddress, 0x21);
    EXPECT_EQ(g_LanguageNumber, 2);
    EXPECT_EQ(g_DeviceFamily, kFamilyKelm);
    EXPECT_EQ(g_HardwareChoice, kHardwareAskFamily);
    EXPECT_TRUE(ui.MessageTexts().empty());
}

TEST_F(ConfigFileTest, FileWrittenWithAnotherScramblingConstantIsRead) {
    g_BaseDir = folder.Path().string();
    SetNonDefaultSettings();
    g_ScrambleConstant = 0xC3;
    // Only the write uses 0xC3; the read runs with the default constant and still gets the
    // settings.
    ASSERT_TRUE(WriteConfigFile());
    g_ScrambleConstant = kDefaultScrambleConstant;
    ResetGlobals();

    ASSERT_TRUE(ReadConfigFile());

    EXPECT_STREQ(g_UserId, "Technician 7");
    EXPECT_EQ(g_HardwareChoice, kHardwareAskFamily);
}

// What a parse of the first `length` bytes of a full image leaves behind. The family starts as
// KELM (the command line's choice) and the hardware choice as 0, so each stays visible.
struct CutCase {
    std::size_t fromLength;
    std::size_t toLength;
    bool accepted;
    const char* languageName;
    BYTE address;
    BYTE languageNumber;
    BYTE family;
    BYTE hardware;
};

// Worked: a cut at 145 to 149 bytes keeps records 1 to 6, so the missing family record sets MOR
// over the preset KELM; at 150 to 154 the family record holds KELM but the missing record 8 sets
// the hardware choice to kFamilyMor. Before record 6 ends neither is touched, and a cut with
// record 4 missing gives the language name "default".
const CutCase kCutCases[] = {
    {0, 58, false, "", 16, 1, kFamilyKelm, 0},                             // inside header or record 1
    {59, 59, true, "", 16, 1, kFamilyKelm, 0},                             // ends after record 1
    {60, 99, false, "", 16, 1, kFamilyKelm, 0},                            // inside records 2 and 3
    {100, 134, true, "default", 16, 1, kFamilyKelm, 0},                    // before or inside record 4
    {135, 139, true, "Deutsch", 16, 1, kFamilyKelm, 0},                    // record 5 missing
    {140, 144, true, "Deutsch", 0x21, 1, kFamilyKelm, 0},                  // record 6 missing
    {145, 149, true, "Deutsch", 0x21, 2, kFamilyMor, 0},                   // record 7 missing
    {150, 154, true, "Deutsch", 0x21, 2, kFamilyKelm, kFamilyMor},         // record 8 missing
    {155, 155, true, "Deutsch", 0x21, 2, kFamilyKelm, kHardwareAskFamily}, // whole file
};

// BuildConfigImage gives the image unscrambled, as ParseConfigFile takes it.
TEST_F(ConfigFileTest, ImageCutAtAnyLengthGivesTheOutcomeOfWhereItEnds) {
    SetNonDefaultSettings();
    const std::vector<BYTE> full = BuildConfigImage(0);
    ASSERT_EQ(full.size(), kFullLength);

    for (const CutCase& cut : kCutCases) {
        for (std::size_t length = cut.fromLength; length <= cut.toLength; ++length) {
            SCOPED_TRACE("length " + std::to_string(length));
            std::vector<BYTE> image(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
            // Family and hardware choice are reset for each length, so the value each cut leaves
            // is seen alone.
            g_DeviceFamily = kFamilyKelm;
            g_HardwareChoice = 0;
            ui.ClearRecord();

            EXPECT_EQ(ParseConfigFile(image.data(), static_cast<unsigned>(length)), cut.accepted);

            EXPECT_EQ(ui.MessageTexts(),
                      cut.accepted ? std::vector<std::string>{} : std::vector<std::string>{kFormatError});
            if (cut.accepted) {
                EXPECT_STREQ(g_PortName, "COM3");
                // The user id comes from record 3, so it is empty when the parse stops after
                // record 1 at length 59.
                EXPECT_STREQ(g_UserId, length > 59 ? "Technician 7" : "");
            }
            EXPECT_STREQ(g_LanguageName, cut.languageName);
            EXPECT_EQ(g_ControllerAddress, cut.address);
            EXPECT_EQ(g_LanguageNumber, cut.languageNumber);
            EXPECT_EQ(g_DeviceFamily, cut.family);
            EXPECT_EQ(g_HardwareChoice, cut.hardware);
        }
    }
}

// A record whose tag is wrong ends the parse as if the file ended there: records 1 to 3 are a
// format error, later ones leave the rest at its default.
struct BrokenTagCase {
    int record;
    bool accepted;
    const char* languageName;
    BYTE address;
    BYTE family;
    BYTE hardware;
};

const BrokenTagCase kBrokenTagCases[] = {
    {1, false, "", 16, kFamilyKelm, 0},        {2, false, "", 16, kFamilyKelm, 0},
    {3, false, "", 16, kFamilyKelm, 0},        {4, true, "default", 16, kFamilyKelm, 0},
    {5, true, "Deutsch", 16, kFamilyKelm, 0},  {6, true, "Deutsch", 0x21, kFamilyKelm, 0},
    {7, true, "Deutsch", 0x21, kFamilyMor, 0}, {8, true, "Deutsch", 0x21, kFamilyKelm, kFamilyMor},
};

TEST_F(ConfigFileTest, WrongRecordTagEndsTheParseThere) {
    SetNonDefaultSettings();
    const std::vector<BYTE> full = BuildConfigImage(0);
    for (const BrokenTagCase& broken : kBrokenTagCases) {
        // 0x0104 differs from a small tag only in its high byte, so both bytes of the tag must be
        // compared.
        for (WORD wrongTag : {WORD{0}, WORD{9}, WORD{0x0104}, WORD{0xFFFF}}) {
            SCOPED_TRACE("record " + std::to_string(broken.record) + " tag " + std::to_string(wrongTag));
            std::vector<BYTE> image = full;
            // Tags are little-endian: the low byte comes first.
            image[kRecordStart[broken.record - 1]] = static_cast<BYTE>(wrongTag);
            image[kRecordStart[broken.record - 1] + 1] = static_cast<BYTE>(wrongTag >> 8);
            g_DeviceFamily = kFamilyKelm;
            g_HardwareChoice = 0;
            ui.ClearRecord();

            EXPECT_EQ(ParseConfigFile(image.data(), static_cast<unsigned>(image.size())), broken.accepted);

            EXPECT_EQ(ui.MessageTexts().size(), broken.accepted ? 0u : 1u);
            EXPECT_STREQ(g_LanguageName, broken.languageName);
            EXPECT_EQ(g_ControllerAddress, broken.address);
            EXPECT_EQ(g_DeviceFamily, broken.family);
            EXPECT_EQ(g_HardwareChoice, broken.hardware);
        }
    }
}

TEST_F(ConfigFileTest, LengthFieldsAreNotTrusted) {
    SetNonDefaultSettings();
    std::vector<BYTE> image = BuildConfigImage(0);
    for (std::size_t start : kRecordStart) {
        // Bytes 2 and 3 of each record are its length; with 0xFFFF in each the file still parses
        // fully, so the parser steps by each record's own size, not by this field.
        image[start + 2] = 0xFF;
        image[start + 3] = 0xFF;
    }
    ResetGlobals();

    ASSERT_TRUE(ParseConfigFile(image.data(), static_cast<unsigned>(image.size())));

    EXPECT_EQ(g_LanguageNumber, 2);
    EXPECT_EQ(g_HardwareChoice, kHardwareAskFamily);
}

TEST_F(ConfigFileTest, VersionTextIsSkippedWhateverItsLength) {
    // This header is six bytes and a 63-character version text with its terminator, longer than
    // the one in a written file, so record 1 is found only after that terminator.
    std::vector<BYTE> image = {4, 0, 0, 0, 0, 0};
    image.insert(image.end(), 63, 'V');
    image.push_back(0);
    const std::vector<BYTE> port = {1, 0, 24, 0, 'C', 'O', 'M', '2'};
    image.insert(image.end(), port.begin(), port.end());
    // The 20 zero bytes complete the 24-byte port field, and the image ends after record 1, which
    // is accepted as with a 59-byte cut.
    image.resize(image.size() + 20);

    ASSERT_TRUE(ParseConfigFile(image.data(), static_cast<unsigned>(image.size())));
    EXPECT_STREQ(g_PortName, "COM2");

    std::vector<BYTE> unterminated(40, 'V');
    // Text with no terminator, or no data at all, is refused.
    EXPECT_FALSE(ParseConfigFile(unterminated.data(), static_cast<unsigned>(unterminated.size())));
    EXPECT_FALSE(ParseConfigFile(nullptr, 0));
}

TEST_F(ConfigFileTest, PortNameKeepsAtMost23CharactersAndIsTerminated) {
    std::vector<BYTE> image = BuildConfigImage(0);
    // All 24 bytes of the port field are set, leaving no terminator in the record.
    std::memset(image.data() + kRecordStart[0] + 4, 'P', 24);
    // Filling the global first shows that the 24th character gives way to a terminator instead of
    // leaving x behind.
    std::memset(g_PortName, 'x', sizeof g_PortName);

    ASSERT_TRUE(ParseConfigFile(image.data(), static_cast<unsigned>(image.size())));

    EXPECT_EQ(std::string(g_PortName), std::string(23, 'P'));
}

// Text records hold Windows-1252, and nothing of an earlier, longer value survives behind the
// terminator.
TEST_F(ConfigFileTest, TextRecordsAreWindows1252AndZeroPadded) {
    // The longer name is written first, so its tail would remain past the shorter name's
    // terminator in the global.
    std::strcpy(g_LanguageName, "English (UK)");
    std::strcpy(g_LanguageName, "Fran\u00E7ais");
    std::strcpy(g_UserId, "M\u00FCller \u20AC");
    std::memset(g_PortName, 'x', sizeof g_PortName);
    std::strcpy(g_PortName, "COM2");

    const std::vector<BYTE> image = BuildConfigImage(0);

    auto record = [&](int index, std::size_t size) {
        return std::string(image.begin() + kRecordStart[index] + 4, image.begin() + kRecordStart[index] + 4 + size);
    };
    EXPECT_EQ(record(0, 24), std::string("COM2") + std::string(20, '\0'));
    // ü and € become FC and 80; "Müller €" fills 8 of the 32 bytes and zeros the rest.
    EXPECT_EQ(record(2, 32), std::string("M\xFCller \x80") + std::string(24, '\0'));
    EXPECT_EQ(record(3, 31), std::string("Fran\xE7" "ais") + std::string(23, '\0'));
}

// A name that fills its record with characters outside ASCII reads back whole, and what it
// stores is the same bytes again.
TEST_F(ConfigFileTest, AccentedTextsFillingTheirRecordsReadBackWhole) {
    std::string language;
    std::string user;
    // In UTF-8 each é takes 2 bytes and each € 3, while in the record each takes one, so 31 and 32
    // of them fill the language and user records exactly.
    for (int i = 0; i < 31; ++i) {
        language += "\u00E9";
    }
    for (int i = 0; i < 32; ++i) {
        user += "\u20AC";
    }
    std::strcpy(g_LanguageName, language.c_str());
    std::strcpy(g_UserId, user.c_str());
    const std::vector<BYTE> image = BuildConfigImage(0);
    ResetGlobals();

    ASSERT_TRUE(ParseConfigFile(image.data(), static_cast<unsigned>(image.size())));

    EXPECT_EQ(std::string(g_LanguageName), language);
    EXPECT_EQ(std::string(g_UserId), user);
    // Converting back to Windows-1252 yields the same image byte for byte.
    EXPECT_EQ(BuildConfigImage(0), image);
}

TEST_F(ConfigFileTest, UnknownFamilyByteCountsAsMor) {
    for (BYTE stored : {BYTE{0x00}, BYTE{0x12}, BYTE{0x33}, BYTE{0xFF}}) {
        g_DeviceFamily = kFamilyKelm;
        std::vector<BYTE> image = BuildConfigImage(0);
        // The data byte of record 7, the family record.
        image[kRecordStart[6] + 4] = stored;
        // Set again after building the image, so MOR can come only from the parse.
        g_DeviceFamily = kFamilyKelm;

        ASSERT_TRUE(ParseConfigFile(image.data(), static_cast<unsigned>(image.size())));

        EXPECT_EQ(g_DeviceFamily, kFamilyMor) << int(stored);
    }
}

TEST_F(ConfigFileTest, FileThatCannotBeReadEndsWithAFileErrorMessage) {
    // A folder at the file's path cannot be read as a file; the one message names the file and is
    // not the format error.
    std::filesystem::create_directory(ConfigPath());

    EXPECT_FALSE(ReadConfigFile());

    ASSERT_EQ(ui.MessageTexts().size(), 1u);
    EXPECT_NE(ui.MessageTexts()[0].find("MOR_COM.CFG"), std::string::npos);
}

TEST_F(ConfigFileTest, CutFileOnDiskIsAFormatError) {
    std::vector<unsigned char> golden = FromHex(kGoldenDefaultFile);
    // On disk the bytes are scrambled; a cut at 80 ends inside records 2 and 3, which the cut
    // table rejects.
    golden.resize(80);
    WriteBytes(ConfigPath(), golden);

    EXPECT_FALSE(ReadConfigFile());

    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{kFormatError});
}

// A file that may be read but not written (the running test program, busy as an executable) is
// read: the reader asks for no write access. Its bytes are no configuration, so the parse refuses.
TEST_F(ConfigFileTest, ReaderOpensTheFileReadOnly) {
    // The link points at the running executable, which Linux refuses to open for writing while it
    // runs.
    std::filesystem::create_symlink(std::filesystem::read_symlink("/proc/self/exe"), ConfigPath());

    EXPECT_FALSE(ReadConfigFile());

    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{kFormatError});
}

TEST_F(ConfigFileTest, WriteIntoMissingFolderFails) {
    g_BaseDir = folder.File("missing");

    EXPECT_FALSE(WriteConfigFile());

    EXPECT_EQ(ui.MessageTexts().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing")));
}

TEST_F(ConfigFileTest, FailedWriteLeavesTheOldFileWhole) {
    ASSERT_TRUE(ReadConfigFile());
    const std::vector<unsigned char> before = ReadBytes(ConfigPath());
    SetNonDefaultSettings();

    // Files may grow to one byte: the save's write fails part way.
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // The soft limit drops to one byte while the hard limit stays, so the old limit can be
    // restored.
    const rlimit oneByte{1, limit.rlim_max};
    // Writing past the limit raises SIGXFSZ, which would end the process; ignored, the write fails
    // with an error instead.
    void (*const signalBefore)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &oneByte), 0);
    const BOOL written = WriteConfigFile();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, signalBefore);

    EXPECT_FALSE(written);
    EXPECT_EQ(ui.MessageTexts().size(), 1u);
    // Only MOR_COM.CFG is in the folder, so no partly written file was left next to it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1)
        << "no file is left beside";
    EXPECT_EQ(ReadBytes(ConfigPath()), before);
}

TEST_F(ConfigFileTest, DefaultsLeaveFamilyAndHardwareChoiceAlone) {
    SetNonDefaultSettings();
    g_UartBase = 0x2F8;
    std::strcpy(g_LastModifiedBy, "someone");

    // Every stored setting except family and hardware choice, plus the UART base and last
    // modifier, goes back to its default.
    SetConfigDefaults();

    EXPECT_STREQ(g_PortName, "Com1");
    EXPECT_EQ(g_ConfigReserved, 0);
    EXPECT_EQ(g_UartBase, 0x3F0);
    EXPECT_STREQ(g_LastModifiedBy, "");
    EXPECT_STREQ(g_UserId, "");
    EXPECT_STREQ(g_LanguageName, "");
    EXPECT_EQ(g_DeviceFamily, kFamilyKelm);
    EXPECT_EQ(g_HardwareChoice, kHardwareAskFamily);
}

// "/KELM" decides the family only while the file holds no family record.
struct PrecedenceCase {
    const char* name;
    std::vector<std::string> commandLine;
    std::optional<std::size_t> fileLength; // nothing: no file
    BYTE storedFamily;
    BYTE expectedFamily;
};

TEST_F(ConfigFileTest, KelmSwitchDecidesOnlyWithoutAFamilyRecord) {
    // Worked: a file cut at kRecordStart[5], 140 bytes, ends before record 6 and holds no family,
    // so /KELM decides; cut at 145 it ends after record 6, and the missing family record sets MOR
    // despite /KELM.
    const std::vector<PrecedenceCase> cases = {
        {"no file, /KELM", {"/KELM"}, std::nullopt, kFamilyMor, kFamilyKelm},
        {"no file, no switch", {}, std::nullopt, kFamilyMor, kFamilyMor},
        {"ends after record 5, /KELM", {"/KELM"}, kRecordStart[5], kFamilyMor, kFamilyKelm},
        {"ends after record 6, /KELM", {"/KELM"}, kRecordStart[6], kFamilyKelm, kFamilyMor},
        {"MOR record, /KELM", {"/KELM"}, kFullLength, kFamilyMor, kFamilyMor},
        {"KELM record, no switch", {}, kFullLength, kFamilyKelm, kFamilyKelm},
    };
    for (const PrecedenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(ConfigPath());
        if (c.fileLength) {
            g_DeviceFamily = c.storedFamily;
            std::vector<BYTE> image = BuildConfigImage(0);
            image.resize(*c.fileLength);
            // ReadConfigFile reads scrambled files, so the image is scrambled before it is
            // written.
            ScrambleBuffer(image.data(), static_cast<int>(image.size()));
            WriteBytes(ConfigPath(), image);
        }
        ApplyCommandLine(c.commandLine);

        ASSERT_TRUE(ReadConfigFile());

        EXPECT_EQ(g_DeviceFamily, c.expectedFamily);
    }
    // The file of defaults written for a missing file records the switch's family.
    std::filesystem::remove(ConfigPath());
    ApplyCommandLine(std::vector<std::string>{"/KELM"});
    ASSERT_TRUE(ReadConfigFile());
    // Forcing MOR before the second read shows that KELM comes from the family record now on disk.
    g_DeviceFamily = kFamilyMor;
    ASSERT_TRUE(ReadConfigFile());
    EXPECT_EQ(g_DeviceFamily, kFamilyKelm);
}

} // namespace
