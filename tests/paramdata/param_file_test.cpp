// Parameter files: the exact bytes plain and scrambled, a save-load round trip of the demo sets,
// bad files that change nothing, the key correction of old files, and the same bytes in a German
// locale.
#include "DemoDatabase.h"
#include "Globals.h"
#include "ParamDatabase.h"
#include "ParamFile.h"
#include "ParamTestSupport.h"
#include "ScopeExit.h"
#include "Scrambler.h"
#include "TextServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;

// Applied to the demo copy, these statements keep only ten descriptions and add key 990 with no
// value row. Key 1 is kept but gets no line in the file, so the small set writes ten parameter
// lines. The golden text and the progress test both rest on that count.
const std::initializer_list<const char*> kSmallSet = {
    "DELETE FROM Param_Description WHERE P_Key NOT IN (1, 6, 12, 60, 63, 83, 1000, 1001, 1002, 2110)",
    "INSERT INTO Param_Description VALUES (990, 0, 'Spare', 7, 0, 7, 0, 0, 0, 0)",
};

// The small set saved at 2024-03-05 14:07 by "Tester", last written by "Works" on 2001-09-09.
const std::string kGolden =
    "\t\t Tolmerk GmbH\r\n"
    "\r\n"
    "Creation date = 24-03-05 14.07\r\n"
    "User= Tester\r\n"
    "Userclass=Admin\r\n"
    "Last modification of parameterset by user= Works\r\n"
    "Modification time= 01-09-09 01.46\r\n"
    "Hardware= MOR\r\n"
    "\r\n\r\n\r\n"
    "{6}  Hold on time of warning lamp:    Data:   {3.000000}  s\r\n"
    "{12}  Allowable tolerance of maximum angle:    Data:   {5.000000}  Degrees\r\n"
    "{60}  Bending angle curve:    Data: {3}{400;2048;3700;}digits  "
    "{-55.0;0.0;55.0;}Degrees  \r\n"
    "{63}  Throttle reduction forward:    Data: {3;2}{10;30;50;}Degrees  {10;50;}km/h  "
    "{10;30;50;20;40;60;}%  \r\n"
    "{83}  MOR software version:    Data: MOR2.10\r\n"
    "{990}  Maximum speed to test outputs:\r\n"
    "{1000}  System flags    Data:   {4291.000000}    --\r\n"
    "{1001}  Reverse input high active    {Enabled} \r\n"
    "{1002}  Activate diagnosis    {Enabled} \r\n"
    "{2110}  Bending angle sensor error Forward filter    Data:   "
    "{1.000000}  s\r\n";

// tm_year counts from 1900 and tm_mon from 0, so 124, 2 and 5 give 2024-03-05. With 14:07 added,
// the header shows "24-03-05 14.07". Seconds stay zero.
std::tm FixedClock() {
    std::tm time{};
    time.tm_year = 124;
    time.tm_mon = 2;
    time.tm_mday = 5;
    time.tm_hour = 14;
    time.tm_min = 7;
    return time;
}

// Binary mode keeps the CR LF pairs and the trailing zero byte exactly as written. Without it, the
// byte comparisons against the golden text would not hold.
Bytes ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// The file is truncated because bad.par is rewritten for each case. Without the truncation, a
// shorter text would keep the tail of a longer one before it.
void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// No terminating zero is added. The golden tests append the writer's zero byte themselves, and the
// bad-file texts are written without one.
Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The message of the last save or load as the user reads it; empty when there was none.
std::vector<std::string>& Told() {
    // Shared by every test in the file. Each Save or Load replaces its content through Tell, so it
    // always reflects only the latest call.
    static std::vector<std::string> told;
    return told;
}

void Tell(const std::optional<ParameterFileMessage>& message) {
    // Cleared before the new message goes in. A save or load that reports nothing therefore leaves
    // Told empty, which the tests check as success.
    Told().clear();
    if (message) {
        Told().push_back(ParameterFileMessageText(*message));
    }
}

// Saved and loaded as the sheet does: for the family and with the stamps of the program.
BOOL Save(const std::string& path, BOOL scramble, const FileProgress& progress = {}) {
    std::optional<ParameterFileMessage> message;
    // The stamps come from the program's globals. Stamp() fixes them for the golden files, so the
    // header lines come out byte for byte.
    const BOOL saved = g_ParamDatabase.SaveParameterFile(
        path, scramble, {g_DeviceFamily, g_UserId, g_LastModifiedBy, g_LastModifiedTime}, &message, progress);
    Tell(message);
    return saved;
}

BOOL Load(const std::string& path, const FileProgress& progress = {}) {
    std::optional<ParameterFileMessage> message;
    // g_DeviceFamily is what the file's Hardware line is checked against. A KELM line in a MOR
    // session is refused with the hardware message.
    const BOOL loaded = g_ParamDatabase.LoadParameterFile(path, g_DeviceFamily, &message, progress);
    Tell(message);
    return loaded;
}

class ParamFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // UTC makes the modification time format the same on every machine. The golden "01-09-09
        // 01.46" depends on this.
        setenv("TZ", "UTC", 1);
        tzset();
        // The process id in the folder name keeps test processes that run at the same time apart.
        folder_ = fs::temp_directory_path() / ("paramfile_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // The file clock and the scramble constant are globals. They are put back here so later
        // tests see the defaults.
        fs::remove_all(folder_);
        g_ParamDatabase.SetFileClock({});
        g_ScrambleConstant = kDefaultScrambleConstant;
    }

    void Stamp() {
        g_ParamDatabase.SetFileClock(FixedClock);
        std::snprintf(g_UserId, sizeof g_UserId, "%s", "Tester");
        std::snprintf(g_LastModifiedBy, sizeof g_LastModifiedBy, "%s", "Works");
        // 1000000000 seconds after the epoch is 2001-09-09 01:46:40 UTC. The header drops the
        // seconds and writes "01-09-09 01.46".
        g_LastModifiedTime = 1000000000;
    }

    std::string Path(const char* name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

TEST_F(ParamFile, GoldenPlainFile) {
    DemoCopy copy(kFamilyMor, kSmallSet);
    Stamp();
    ASSERT_TRUE(Save(Path("small.par"), FALSE));
    Bytes golden = ToBytes(kGolden);
    // The writer ends the file with a single zero byte after the text.
    golden.push_back(0);
    const Bytes written = ReadBytes(Path("small.par"));
    // Compared as strings so that a failure prints readable text rather than byte lists.
    EXPECT_EQ(std::string(written.begin(), written.end()), std::string(golden.begin(), golden.end()));
}

TEST_F(ParamFile, GoldenScrambledFileAndTheSameBytesInAGermanLocale) {
    DemoCopy copy(kFamilyMor, kSmallSet);
    Stamp();
    // The constant is added to every byte and wraps modulo 256. For example, the closing zero byte
    // becomes 0x5A.
    g_ScrambleConstant = 0x5A;
    // The German locale uses a comma as the decimal separator. Getting the same bytes there shows
    // that numbers are written with a point regardless of the locale.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "scripts/setup generates de_DE.UTF-8";
    const BOOL saved = Save(Path("small.par"), TRUE);
    // The C locale is restored before any assertion can return. A failure here would otherwise
    // leave every later test in the German locale.
    std::setlocale(LC_ALL, "C");
    ASSERT_TRUE(saved);
    Bytes golden = ToBytes(kGolden);
    golden.push_back(0);
    // The scrambled golden bytes are derived from the plain text, trailing zero included. For
    // example, '{' (0x7B) plus 0x5A gives 0xD5.
    for (BYTE& b : golden) {
        b = static_cast<BYTE>(b + 0x5A);
    }
    EXPECT_EQ(ReadBytes(Path("small.par")), golden);
}

TEST_F(ParamFile, ProgressRunsUpWithTheLines) {
    DemoCopy copy(kFamilyMor, kSmallSet);
    std::vector<int> reported;
    ASSERT_TRUE(
        Save(Path("small.par"), FALSE, [&](int p) { reported.push_back(p); }));
    // The small set writes ten parameter lines, one per line of the golden text.
    ASSERT_EQ(reported.size(), 10u) << "one report a written line";
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    // The reports stay below 100, so the last written line does not report completion.
    EXPECT_LT(reported.back(), 100);
}

// Which family's demo set is saved, whether the file is scrambled, and the constant the writer
// scrambles with.
struct FamilyCase {
    unsigned char family;
    BOOL scramble;
    BYTE constant;
};

class ParamFileRoundTrip : public ParamFile, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(ParamFileRoundTrip, WholeDemoSetComesBack) {
    DemoCopy copy(GetParam().family, {});
    // Set before the save, so the file is written with this constant.
    g_ScrambleConstant = GetParam().constant;
    const std::vector<std::string> demo = AllValues();
    ASSERT_TRUE(Save(Path("demo.par"), GetParam().scramble));
    g_ScrambleConstant = kDefaultScrambleConstant; // the reader takes the constant from the file
    // The values are changed first, so the equality below can only hold if the load took them from
    // the file.
    DisturbAllValues();
    std::vector<int> reported;
    ASSERT_TRUE(Load(Path("demo.par"), [&](int p) { reported.push_back(p); }));
    EXPECT_EQ(AllValues(), demo);
    // A successful load counts as having read the parameters.
    EXPECT_TRUE(g_ParamDatabase.AreParametersRead());
    EXPECT_FALSE(reported.empty());
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    // A clean load reports no message at all.
    EXPECT_TRUE(Told().empty());
}

// Plain and scrambled MOR files, two different constants, and a KELM file. With 0xF0, most byte
// sums pass 255 and wrap.
INSTANTIATE_TEST_SUITE_P(Families, ParamFileRoundTrip,
                         ::testing::Values(FamilyCase{kFamilyMor, FALSE, 0x5A},
                                           FamilyCase{kFamilyMor, TRUE, 0x5A},
                                           FamilyCase{kFamilyMor, TRUE, 0x13},
                                           FamilyCase{kFamilyKelm, TRUE, 0xF0}));

// A valid MOR file of the demo set, as text.
std::string DemoFileText(const std::string& path) {
    // Written with the current family and stamps, so the Hardware line matches the session's
    // family.
    EXPECT_TRUE(Save(path, FALSE));
    const Bytes bytes = ReadBytes(path);
    // The trailing zero byte is dropped. The cases can then edit or append text, and the files
    // written from it carry no zero byte.
    return std::string(bytes.begin(), bytes.end() - 1);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // Only the first occurrence is replaced. The cases pick their patterns, such as key 12's whole
    // prefix, so that the first hit is the intended one.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// The line of text that holds its first occurrence of what, counted from 1.
int LineOf(const std::string& text, const std::string& what) {
    const std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    // Counts the '\n' before the match and adds one. A match on the third line has two line feeds
    // before it and gives 3. CR LF pairs count once.
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// Every refused format starts its message with this text. A message that names a line appends CR
// LF, "Line N: " and the start of that line.
constexpr char kFormatError[] = "Error code: 49\r\n Invalid Format of Parameter Inputfile!";

TEST_F(ParamFile, BadFilesChangeNothingAndNameTheirFirstBadLine) {
    DemoCopy copy(kFamilyMor, {});
    const std::string good = DemoFileText(Path("good.par"));
    const std::string format = kFormatError;
    const std::string hardware = "The selected Parameterfile is not valid for the selected hardware!";
    const std::string key12 = "{12}  Allowable tolerance of maximum angle:    Data:   ";
    const std::string flags = "{1000}  System flags    Data:   ";
    const std::string longPoint = "2048.000000000000000000000000000"; // one character more than a point packs
    const struct {
        const char* what;
        std::string text;
        std::string message;
        std::string key;   // the refused line's key as written; empty: no line is named
        std::string value; // what the message shows of the refused value (its beginning)
    } cases[] = {
        {"too short", good.substr(0, 998), format, "", ""},
        {"too long", good + std::string(300000, ' '), format, "", ""},
        {"no maker", Replaced(good, "Tolmerk", "Tolmark"), format, "", ""},
        {"too few header lines", good.substr(0, good.find("Userclass")) + std::string(1000, ' '), format, "", ""},
        {"no parameter line", good.substr(0, good.find('{')) + std::string(1000, ' '), format, "", ""},
        {"wrong family", Replaced(good, "Hardware= MOR", "Hardware= KELM"), hardware, "", ""},
        {"unknown key", Replaced(good, "{12}", "{4999}"), format, "{4999}", "Allowable tolerance"},
        {"bad number", Replaced(good, key12 + "{5.000000}", key12 + "{5.0x0000}"), format, "{12}", "5.0x0000"},
        {"empty number", Replaced(good, key12 + "{5.000000}", key12 + "{}"), format, "{12}", ""},
        {"nan", Replaced(good, key12 + "{5.000000}", key12 + "{nan}"), format, "{12}", "nan"},
        {"-nan", Replaced(good, key12 + "{5.000000}", key12 + "{-nan}"), format, "{12}", "-nan"},
        {"inf", Replaced(good, key12 + "{5.000000}", key12 + "{inf}"), format, "{12}", "inf"},
        {"-infinity", Replaced(good, key12 + "{5.000000}", key12 + "{-infinity}"), format, "{12}", "-infinity"},
        {"number too large for double", Replaced(good, key12 + "{5.000000}", key12 + "{1e999}"), format, "{12}",
         "1e999"},
        {"number braces too far apart",
         Replaced(good, key12 + "{5.000000}", key12 + "{5.00000000000000000000000000000000}"), format, "{12}",
         "Allowable tolerance"},
        {"flag word nan", Replaced(good, flags + "{4291.000000}", flags + "{nan}"), format, "{1000}", "nan"},
        {"flag word with a fraction", Replaced(good, flags + "{4291.000000}", flags + "{5.040000}"), format,
         "{1000}", "5.040000"},
        {"curve point nan", Replaced(good, "{400;2048;3700;}", "{400;nan;3700;}"), format, "{60}", "nan"},
        {"curve point inf", Replaced(good, "{400;2048;3700;}", "{400;inf;3700;}"), format, "{60}", "inf"},
        {"curve point the packer cannot write", Replaced(good, "{400;2048;3700;}", "{400;" + longPoint + ";3700;}"),
         format, "{60}", longPoint},
        {"last point without ';' no number", Replaced(good, "{400;2048;3700;}", "{400;2048;37x0}"), format,
         "{60}", "37x0"},
        {"number with two signs", Replaced(good, key12 + "{5.000000}", key12 + "{+-0.000000}"), format,
         "{12}", "+-0.000000"},
        {"curve point with two signs", Replaced(good, "{-55.0;0.0;55.0;}", "{+-55.0;0.0;55.0;}"), format,
         "{60}", "+-55.0"},
        {"curve point with text after its number", Replaced(good, "{400;2048;3700;}", "{400;2048abc;3700;}"),
         format, "{60}", "2048abc"},
        {"map point nan", Replaced(good, "{10;30;50;20;40;60;}", "{10;30;50;20;nan;60;}"), format, "{63}",
         "nan"},
        {"truncated", good.substr(0, good.rfind("{4301}") + 30), format, "{4301}", ""},
        {"type 16 to 18 or a block", Replaced(good, "{12}", "{1}"), format, "{1}", "Allowable tolerance"},
        {"line too long", Replaced(good, "MOR2.10", "MOR2.10" + std::string(1100, ' ')), format, "{83}",
         "MOR software version:    Data: MOR2.10"},
    };
    // Snapshot of the demo values. After each refused file they must be the same, showing that
    // nothing of a bad file is applied.
    const std::vector<std::string> before = AllValues();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written without a zero byte, as DemoFileText gives it.
        WriteBytes(Path("bad.par"), ToBytes(c.text));
        EXPECT_FALSE(Load(Path("bad.par")));
        ASSERT_EQ(Told().size(), 1u);
        const std::string message = Told()[0];
        if (c.key.empty()) {
            EXPECT_EQ(message, c.message);
        } else {
            // Built as, for example, kFormatError + "\r\nLine 15: {12}  5.0x0000". Only this
            // prefix is compared, because the message may show more of the line after the value.
            const std::string named = c.message + "\r\nLine " + std::to_string(LineOf(c.text, c.key + "  ")) +
                                      ": " + c.key + "  " + c.value;
            EXPECT_EQ(message.substr(0, named.size()), named);
        }
        EXPECT_EQ(AllValues(), before);
        // A refused file leaves the parameters counted as not read.
        EXPECT_FALSE(g_ParamDatabase.AreParametersRead());
    }
    // A path that cannot be opened fails without any message, unlike the refused files above.
    EXPECT_FALSE(Load(Path("missing.par")));
    EXPECT_TRUE(Told().empty()) << "a file that cannot be opened is refused silently";
}

// Point lists the packer takes, as a database may hold them: a last point without ';', fewer points
// than the curve counts, and text after the points it counts. Saved and loaded back as they are.
TEST_F(ParamFile, PointListsInEveryFormThePackerTakesAreSavedAndLoadedBack) {
    // Each update puts a point list in a form the packer accepts: a trailing ';' missing, fewer
    // points than counted, or text after the counted points.
    DemoCopy copy(kFamilyMor,
                  {"UPDATE Val_Kl SET Val_Data_Dim1 = '400;2048;' WHERE Val_Ref = 2",
                   "UPDATE Val_Kl SET Val_Data_Dim2 = '0.5;4.5' WHERE Val_Ref = 35",
                   "UPDATE Val_Kl SET Val_Data_Dim3 = '10;30;50;20;40;60' WHERE Val_Ref = 5",
                   "UPDATE Val_Kl SET Val_Data_Dim2 = '-55.0;0.0;55.0;and a note' WHERE Val_Ref = 2"});
    const std::vector<std::string> saved = AllValues();
    // Each block is packed into a 512-byte buffer first. This shows the stored forms are ones the
    // packer takes, before the file round trip tests them.
    for (int key : {60, 63, 142}) {
        DescriptionRec block;
        // The description is needed as the packer's input.
        ASSERT_TRUE(g_ParamDatabase.GetDescription(&block, key));
        std::vector<BYTE> buffer(512);
        int length = 0;
        EXPECT_TRUE(g_ParamDatabase.PackParameterBlock(&block, buffer.data(), 512, &length)) << key;
    }
    ASSERT_TRUE(Save(Path("forms.par"), FALSE));
    DisturbAllValues();
    EXPECT_TRUE(Load(Path("forms.par")));
    EXPECT_TRUE(Told().empty()) << Told().front();
    EXPECT_EQ(AllValues(), saved);
}

// The reader takes a curve only as its packer packs it: after a short-form answer for curve 198 the
// packer needs all of its points, so a line with fewer is refused with its line; the same line loads
// while the controller answers the curve in full.
TEST_F(ParamFile, ACurveItsPackerCannotPackIsRefusedWithItsLine) {
    DemoCopy copy(kFamilyMor, {});
    std::string text = DemoFileText(Path("good.par"));
    const std::size_t line = text.find("{198}  ");
    ASSERT_NE(line, std::string::npos);
    // Curve 198's "{2}{0;100;}" (11 characters) becomes "{2}{0;}". The count still says two
    // points, but only one is left.
    text.replace(text.find("{2}{0;100;}", line), 11, "{2}{0;}");
    WriteBytes(Path("short.par"), ToBytes(text));
    // Builds an answer for block 198 from the given value bytes and unpacks it. The answer's first
    // byte is passed as its length.
    const auto unpack = [](const Bytes& values) {
        const Bytes answer = BlockAnswer(198, values);
        return g_ParamDatabase.UnpackParameterBlock(answer.data(), answer[0]);
    };
    // The eight-byte answer is the short form from the comment above. After it, the packer needs
    // every counted point.
    ASSERT_TRUE(unpack({0x02, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x00}));
    const std::vector<std::string> before = AllValues();
    // A backup written in this state still loads, because it holds the full point list.
    ASSERT_TRUE(Save(Path("backup.par"), FALSE));
    DisturbAllValues();
    EXPECT_TRUE(Load(Path("backup.par"))) << "a backup after a short-form answer loads back";
    EXPECT_EQ(AllValues(), before);
    EXPECT_FALSE(Load(Path("short.par")));
    // The refused line is named by its number and its start, "{198}  {2}{0;}".
    const std::string named = std::string(kFormatError) + "\r\nLine " +
                              std::to_string(LineOf(text, "{198}  ")) + ": {198}  {2}{0;}";
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_EQ(Told()[0].substr(0, named.size()), named);
    EXPECT_EQ(AllValues(), before);

    // A ten-byte answer for block 198. After it, the same one-point line is accepted.
    ASSERT_TRUE(unpack({0x02, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x00, 0x28, 0x00}));
    EXPECT_TRUE(Load(Path("short.par")));
    CurveRec curve;
    ASSERT_TRUE(g_ParamDatabase.GetCurve(198, &curve));
    // The curve keeps exactly the one point the file gave.
    EXPECT_EQ(curve.Val_Data_Dim1, "0;");
}

TEST_F(ParamFile, AValueOfTheLimitsThatItsTypeCannotCarryIsRefused) {
    // Key 12's maximum is raised to 1e12. The 5000000000 below then passes the database limit, and
    // its refusal comes only from what the value's type can carry.
    DemoCopy copy(kFamilyMor, {"UPDATE Val_Num SET Val_Max = 1e12 WHERE Val_Ref = "
                               "(SELECT P_DataRef FROM Param_Description WHERE P_Key = 12)"});
    const std::string key12 = "{12}  Allowable tolerance of maximum angle:    Data:   ";
    const std::string text =
        Replaced(DemoFileText(Path("good.par")), key12 + "{5.000000}", key12 + "{5000000000.000000}");
    WriteBytes(Path("wide.par"), ToBytes(text));
    EXPECT_FALSE(Load(Path("wide.par")));
    // Exactly one message, naming line and value, with nothing after it.
    EXPECT_EQ(Told(),
              std::vector<std::string>{std::string(kFormatError) + "\r\nLine " +
                                       std::to_string(LineOf(text, "{12}  ")) + ": {12}  5000000000.000000"});
}

// What a controller may hold loads back: values outside the database's limits (told once, with their
// lines) and a text longer than its field, cut as the packer cuts it.
TEST_F(ParamFile, WhatTheControllerHoldsLoadsBackAndValuesOutsideTheLimitsAreToldOnce) {
    DemoCopy copy(kFamilyMor, {});
    const std::string key12 = "{12}  Allowable tolerance of maximum angle:    Data:   ";
    std::string text = Replaced(DemoFileText(Path("good.par")), key12 + "{5.000000}", key12 + "{21.000000}");
    // 5000 as a curve point is beyond the curve's limits.
    text = Replaced(text, "{400;2048;3700;}", "{400;2048;5000;}");
    // The version text is made longer than its field.
    text = Replaced(text, "MOR2.10", "MOR2.10-and-more-than-the-field");
    WriteBytes(Path("held.par"), ToBytes(text));
    ASSERT_TRUE(Load(Path("held.par")));
    // Both out-of-limit lines appear in one message, in file order, under kOutsideLimitsText. The
    // too-long text is not listed, and the load still succeeds.
    EXPECT_EQ(Told(),
              std::vector<std::string>{std::string(kOutsideLimitsText) + "\r\nLine " +
                                       std::to_string(LineOf(text, "{12}  ")) + ": {12}  21.000000\r\nLine " +
                                       std::to_string(LineOf(text, "{60}  ")) + ": {60}  {3}{400;2048;5000;}digits  "
                                       "{-55.0;0.0;55.0;}Degrees"});
    NumValueRec value;
    ASSERT_TRUE(g_ParamDatabase.GetNumValue(12, &value, nullptr));
    // A value outside the limits is stored as the file gives it.
    EXPECT_EQ(value.Val_Data, 21);
    CurveRec curve;
    ASSERT_TRUE(g_ParamDatabase.GetCurve(60, &curve));
    EXPECT_EQ(curve.Val_Data_Dim1, "400;2048;5000;");
    std::string version;
    ASSERT_TRUE(g_ParamDatabase.GetStringValue(83, &version));
    EXPECT_EQ(version, "MOR2.10-") << "the field's 8 characters";
}

// However many lines a message names, it lists the first ones and counts the rest.
TEST(ParameterFileMessage, ListsAtMostTwelveLinesAndCountsTheRest) {
    ParameterFileMessage message;
    for (int i = 1; i <= 14; ++i) {
        // With the expected text below, the second field appears as the line number (61 to 74) and
        // the third as the key ({1} to {14}). The 200-character value is shown cut to 60
        // characters and "...".
        message.lines.push_back({0, 60 + i, i, std::string(200, 'x')});
    }
    const std::string text = ParameterFileMessageText(message);
    EXPECT_TRUE(text.starts_with(std::string(kOutsideLimitsText) + "\r\nLine 61: {1}  " +
                                 std::string(60, 'x') + "...\r\n"));
    EXPECT_TRUE(text.ends_with("\r\nLine 72: {12}  " + std::string(60, 'x') + "...\r\n... and 2 more"))
        << text;
    // With exactly twelve lines, the message ends after the last line with no count.
    message.lines.resize(12);
    EXPECT_TRUE(
        ParameterFileMessageText(message).ends_with("...\r\nLine 72: {12}  " + std::string(60, 'x') + "..."));
}

// A name with braces or a line the reader would refuse: the writer writes what its reader takes, or
// refuses the save and writes nothing.
TEST_F(ParamFile, TheWriterWritesOnlyFilesItsReaderTakes) {
    DemoCopy copy(kFamilyMor, {});
    // The text server supplies the parameter names the writer puts on each line. Text 11611 is
    // shown as key 12's name.
    CTextServer texts;
    g_pTextServer = &texts;
    // The global pointer is reset even when an assertion below returns early.
    const ScopeExit restore([] { g_pTextServer = nullptr; });
    ASSERT_TRUE(texts.SetText(11611, "Tolerance {front}"));
    ASSERT_TRUE(Save(Path("braces.par"), FALSE));
    const Bytes bytes = ReadBytes(Path("braces.par"));
    // Braces in a name would look like value braces to the reader, so the writer turns them into
    // parentheses.
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("{12}  Tolerance (front)    Data:   {5.000000}"),
              std::string::npos);
    EXPECT_TRUE(Load(Path("braces.par")));

    // An 1100-character name makes key 12's line longer than the reader takes, like the "line too
    // long" case above. The save is therefore refused.
    ASSERT_TRUE(texts.SetText(11611, std::string(1100, 'x')));
    EXPECT_FALSE(Save(Path("long.par"), FALSE));
    // A refused save leaves no partial file behind.
    EXPECT_FALSE(fs::exists(Path("long.par")));
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_TRUE(Told()[0].starts_with("Error code: 48"));
}

TEST_F(ParamFile, FilesThatAreNotRegularOrTooLargeAreRefusedBeforeTheyAreRead) {
    DemoCopy copy(kFamilyMor, {});
    const std::string fifo = Path("fifo.par");
    // Reading a FIFO would wait for a writer. The refusal must come from checking the file's kind
    // before anything is read.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = Path("huge.par");
    {
        std::ofstream file(huge, std::ios::binary);
    }
    fs::resize_file(huge, std::uintmax_t{1} << 30); // sparse: nothing of it is stored
    // A FIFO, a 1 GiB file and a folder are each refused with the plain format message.
    for (const std::string& path : {fifo, huge, folder_.string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Load(path));
        EXPECT_EQ(Told(), std::vector<std::string>{kFormatError});
    }
}

TEST_F(ParamFile, KelmFamilyRefusesMorFilesAndFilesWithoutHardwareLine) {
    DemoCopy mor(kFamilyMor, {});
    const std::string morFile = DemoFileText(Path("mor.par"));
    DemoCopy kelm(kFamilyKelm, {});
    // The MOR file as written, then the same text with its Hardware line renamed so none is found.
    // A KELM session refuses both with the hardware message.
    for (const std::string& text : {morFile, Replaced(morFile, "Hardware= MOR", "Hardwire= KELM")}) {
        WriteBytes(Path("other.par"), ToBytes(text));
        EXPECT_FALSE(Load(Path("other.par")));
        EXPECT_EQ(
            Told(),
            std::vector<std::string>{"The selected Parameterfile is not valid for the selected hardware!"});
    }
}

TEST_F(ParamFile, SizeLimitsAreInclusiveAndTheTextEndsAtItsZeroByte) {
    DemoCopy copy(kFamilyMor, kSmallSet);
    // A scrambled file under 1000 bytes, whose text ends at its zero byte.
    ASSERT_TRUE(Save(Path("small.par"), TRUE));
    Bytes bytes = ReadBytes(Path("small.par"));
    ASSERT_LT(bytes.size(), 1000u);
    for (std::size_t size : {std::size_t{1000}, std::size_t{300000}}) {
        Bytes padded = bytes;
        // Padding after the zero byte brings the file to exactly 1000 and 300000 bytes. Both sizes
        // load, so the limits are inclusive and the padding is never parsed as text.
        padded.resize(size, 'x');
        WriteBytes(Path("padded.par"), padded);
        EXPECT_TRUE(Load(Path("padded.par"))) << size;
    }
}

TEST_F(ParamFile, LineBreaksInTextsBecomeBlanks) {
    DemoCopy copy(kFamilyMor, {});
    // Without the blanks, the text's line break would start a line that reads like a parameter
    // line for key 12.
    ASSERT_TRUE(g_ParamDatabase.SetStringValue(83, "V1\r\n{12}", FALSE));
    ASSERT_TRUE(Save(Path("demo.par"), FALSE));
    ASSERT_TRUE(Load(Path("demo.par")));
    std::string text;
    ASSERT_TRUE(g_ParamDatabase.GetStringValue(83, &text));
    // Each of CR and LF becomes one blank.
    EXPECT_EQ(text, "V1  {12}");
}

TEST_F(ParamFile, BitsChangeOnlyTheirBitAndTheChangedMarksFollowTheReader) {
    DemoCopy copy(kFamilyMor, {});
    std::string text = DemoFileText(Path("demo.par"));
    // Key 1002 is one bit of flag word 1000.
    text =
        Replaced(text, "{1002}  Activate diagnosis    {Enabled}", "{1002}  Activate diagnosis    {Disabled}");
    WriteBytes(Path("bits.par"), ToBytes(text));
    // Blocks 6 and 83 are marked as changed before the load, to see which marks the load keeps.
    ASSERT_TRUE(g_ParamDatabase.SetNumValue(6, 4, 1.0, TRUE)) << "block 6 changed";
    ASSERT_TRUE(g_ParamDatabase.SetStringValue(83, "x", TRUE)) << "block 83 changed";
    ASSERT_TRUE(Load(Path("bits.par")));
    NumValueRec flags;
    ASSERT_TRUE(g_ParamDatabase.GetNumValue(1000, &flags, nullptr));
    // 4291 has bit 1 set, and clearing it gives 4289. The other bits of the word come from the
    // file's line for 1000.
    EXPECT_EQ(flags.Val_Data, 4291 - 2) << "bit 1 cleared, the others as the file says";
    // The loaded word counts as assigned.
    EXPECT_EQ(flags.Assigned, 1);
    DescriptionRec d;
    ASSERT_TRUE(g_ParamDatabase.GetDescription(&d, 6));
    EXPECT_EQ(d.P_Dirty, 1) << "numbers keep their marks";
    ASSERT_TRUE(g_ParamDatabase.GetDescription(&d, 83));
    EXPECT_EQ(d.P_Dirty, 0) << "a loaded text clears its block's mark";
}

TEST_F(ParamFile, LinesWithoutValueAreSkipped) {
    // Keys 990 and 991 get descriptions but no value rows.
    DemoCopy copy(kFamilyMor,
                  {"INSERT INTO Param_Description VALUES (990, 0, 'Spare', 7, 0, 7, 0, 0, 0, 0)",
                   "INSERT INTO Param_Description VALUES (991, 0, 'Note', 11, 1, 7, 0, 0, 0, 0)"});
    const std::string text = DemoFileText(Path("demo.par"));
    // A parameter without a value is written as its key and name only.
    EXPECT_NE(text.find("{990}  Maximum speed to test outputs:\r\n"), std::string::npos);
    EXPECT_NE(text.find("{991}  Maximum speed to test outputs:\r\n"), std::string::npos);
    // These value-less lines are skipped on load.
    EXPECT_TRUE(Load(Path("demo.par")));
}

TEST_F(ParamFile, OldFilesWithoutHardwareLineHaveTheirKeysCorrected) {
    DemoCopy copy(kFamilyMor, {});
    // Reads bit P_Bit of the flag word named by the key's P_Subkey.
    auto bit = [](int key) {
        DescriptionRec d;
        NumValueRec parent;
        EXPECT_TRUE(g_ParamDatabase.GetDescription(&d, key));
        EXPECT_TRUE(g_ParamDatabase.GetNumValue(d.P_Subkey, &parent, nullptr));
        return (static_cast<long long>(parent.Val_Data) >> d.P_Bit) & 1;
    };
    const long long was2486 = bit(2486);
    const long long was2475 = bit(2475);
    std::string text = DemoFileText(Path("demo.par"));
    // Everything before the Hardware line, so the file built from it looks like an old file
    // without one.
    const std::string header = text.substr(0, text.find("Hardware= MOR"));
    // An old file names bit 2486 as 2475.
    std::string old =
        header + "\r\n\r\n\r\n{2475}  Box    " + (was2486 ? "{Disabled} " : "{Enabled} ") + "\r\n";
    // Padded with blanks to 1000 bytes, the smallest size the reader takes.
    old.resize(1000, ' ');
    WriteBytes(Path("old.par"), ToBytes(old));
    ASSERT_TRUE(Load(Path("old.par")));
    EXPECT_NE(bit(2486), was2486);
    EXPECT_EQ(bit(2475), was2475);

    // The demo values are reopened before the second file.
    ASSERT_TRUE(copy.Reopen());
    // The first of the three CR LF pairs becomes the Hardware line. The file then counts as new,
    // and key 2475 is applied as written.
    old.replace(old.find("\r\n\r\n\r\n{"), 2, "\r\nHardware= MOR");
    WriteBytes(Path("new.par"), ToBytes(old));
    ASSERT_TRUE(Load(Path("new.par")));
    EXPECT_EQ(bit(2486), was2486) << "a file with a hardware line keeps its keys";
    EXPECT_EQ(bit(2475), was2486 ? 0 : 1);
}

TEST(CorrectOldKey, TableOfOffsetsWithinEachGroupOfFifty) {
    const struct {
        int key, corrected;
    } cases[] = {{2460, 2460}, {2473, 2473}, {2474, 2485}, {2475, 2486}, {2476, 2474}, {2482, 2480},
                 {2483, 2487}, {2484, 2488}, {2485, 2481}, {2488, 2484}, {2489, 2489}, {2490, 2490},
                 {2510, 2510}, {2525, 2536}, {3575, 3586}, {3588, 3584}, {3600, 3600}, {3999, 3999}};
    for (const auto& c : cases) {
        EXPECT_EQ(CParamDatabase::CorrectOldKey(c.key), c.corrected) << c.key;
    }
}

TEST_F(ParamFile, FailedSaveIsReportedAndLeavesNoFile) {
    DemoCopy copy(kFamilyMor, kSmallSet);
    // The folders in the path do not exist, so the file cannot be created.
    EXPECT_FALSE(Save(Path("no/such/folder/x.par"), FALSE));
    EXPECT_EQ(Told(),
              std::vector<std::string>{"Error code: 48\r\n Error creating export file for parameterset!"});
    // The failed save creates none of the missing folders.
    EXPECT_FALSE(fs::exists(Path("no")));
}

} // namespace
