/*
 * Checks CCommLog against its files in the scratch folder: records buffered for MOR_COM.LOG and
 * written by FlushLog or once the buffer passes 5000 characters, trace lines written at once to
 * MOR_COM.TRC, the cut applied to both files at their size cap, failure reports through the sink,
 * concurrent use and an English time stamp. Each log gets FixedTime as its clock, so every stamp
 * equals kStamp, and a sink that collects each report in reported.
 */
#include "CommLog.h"
#include "Globals.h"
#include "app_test_support.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

// 32 characters, with two spaces before the time; with the record headers it fixes the sizes
// counted in the threshold test.
constexpr const char* kStamp = "Monday, March 04, 2024  09:05:07";

// tm_year counts from 1900 and tm_mon from 0; these fields spell out kStamp.
std::tm FixedTime() {
    std::tm time{};
    time.tm_wday = 1;
    time.tm_mon = 2;
    time.tm_mday = 4;
    time.tm_year = 124;
    time.tm_hour = 9;
    time.tm_min = 5;
    time.tm_sec = 7;
    return time;
}

std::string ReadText(const std::string& path) {
    std::vector<unsigned char> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, {text.begin(), text.end()});
}

std::size_t Occurrences(const std::string& text, const std::string& word) {
    std::size_t count = 0;
    // The search resumes one past each match, so overlapping matches are each counted.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        ++count;
    }
    return count;
}

struct Reported {
    int textId;
    std::string cause;
};

class CommLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetGlobals();
        g_BaseDir = folder.Path().string();
    }

    std::unique_ptr<CCommLog> MakeLog() {
        auto log = std::make_unique<CCommLog>(FixedTime);
        log->SetFailureSink([this](int textId, std::string cause) { reported.push_back({textId, cause}); });
        return log;
    }

    std::string LogPath() const { return folder.File("MOR_COM.LOG"); }
    std::string TracePath() const { return folder.File("MOR_COM.TRC"); }

    ScratchFolder folder;
    std::vector<Reported> reported;
};

// Bytes appear as lowercase hex without leading zeros, each in angle brackets; a direction value
// of 2 gives a Receiving header, and an empty received telegram still writes its header and an
// empty line.
TEST_F(CommLogTest, RecordsAreWrittenInTheLogFormat) {
    auto log = MakeLog();
    const BYTE telegram[] = {0x03, 0x21, 0x01, 0x01, 0x26};
    const BYTE answer[] = {0x7E, 0x00, 0xFF};

    log->LogByte(0x55, kLogSending);
    log->LogByte(0x08, 2);
    log->LogSent(telegram, sizeof telegram);
    log->LogReceived(answer, sizeof answer);
    log->LogReceived(answer, 0);
    ASSERT_TRUE(log->FlushLog());

    const std::string head = std::string("\r\n") + kStamp;
    EXPECT_EQ(ReadText(LogPath()), head + "   Sending\r\n<55>\r\n" + head + "   Receiving\r\n<8>\r\n" + head +
                                       "   Sending\r\n<3><21><1><1><26>\r\n" + head +
                                       "   Receiving\r\n<7e><0><ff>\r\n" + head + "   Receiving\r\n\r\n");
}

TEST_F(CommLogTest, FlushAppendsAndEmptiesTheBuffer) {
    WriteText(LogPath(), "earlier run\r\n");
    auto log = MakeLog();
    log->LogByte(0x01, kLogSending);
    ASSERT_TRUE(log->FlushLog());
    // A flush with an empty buffer appends nothing, so the file keeps one copy of the record after
    // the earlier text.
    ASSERT_TRUE(log->FlushLog());

    EXPECT_EQ(ReadText(LogPath()), "earlier run\r\n\r\n" + std::string(kStamp) + "   Sending\r\n<1>\r\n");
}

TEST_F(CommLogTest, BufferIsWrittenOnceItHoldsMoreThan5000Characters) {
    auto log = MakeLog();
    const std::vector<BYTE> telegram(255, 0x05); // a record of 48 + 3 * 255 = 813 characters
    for (int i = 0; i < 6; ++i) {
        log->LogSent(telegram.data(), 255);
    }
    log->LogReceived(telegram.data(), 24); // 50 + 3 * 24 = 122: exactly 5000 now
    EXPECT_FALSE(std::filesystem::exists(LogPath()));

    // 51 more characters make 5051, past the threshold, so the whole buffer including this record
    // reaches the file.
    log->LogByte(0x05, kLogSending);

    EXPECT_EQ(std::filesystem::file_size(LogPath()), 5051u);
}

TEST_F(CommLogTest, TraceLinesAreWrittenAtOnceWhenTheTraceFileExists) {
    WriteText(TracePath(), "");
    auto log = MakeLog();

    log->Trace("Link established");
    // The UTF-8 sign C2 B0 is written as the single byte B0.
    log->Trace("Temperatur 20 \xC2\xB0"
               "C");

    EXPECT_EQ(ReadText(TracePath()), std::string(kStamp) + " Link established\r\n" + kStamp +
                                         " Temperatur 20 \xB0"
                                         "C\r\n");
}

TEST_F(CommLogTest, NoTraceWithoutATraceFileAtCreation) {
    auto log = MakeLog();
    log->Trace("first");
    EXPECT_FALSE(std::filesystem::exists(TracePath()));

    // Whether to trace is decided when the log is made, so a file that appears later stays empty.
    WriteText(TracePath(), "");
    log->Trace("second");

    EXPECT_EQ(ReadText(TracePath()), "");
}

TEST_F(CommLogTest, DeletedTraceFileEndsTracingForTheRun) {
    WriteText(TracePath(), "");
    auto log = MakeLog();
    log->Trace("one");
    std::filesystem::remove(TracePath());

    log->Trace("two");
    // Tracing does not resume after the file is gone, and the lost file is not reported through
    // the sink.
    EXPECT_FALSE(std::filesystem::exists(TracePath()));
    WriteText(TracePath(), "");
    log->Trace("three");

    EXPECT_EQ(ReadText(TracePath()), "");
    EXPECT_TRUE(reported.empty());
}

// A file longer than 1,000,000 bytes loses its first 100,000 bytes (and keeps at most 1,000,000 of
// the rest) before the new text is appended.
struct CapCase {
    std::size_t size;
    std::size_t keptFrom;
    std::size_t keptLength;
};

// Worked: 1,000,001 bytes lose 100,000 and keep 900,001; 1,250,000 lose 100,000 and keep 1,000,000
// of the 1,150,000 left; up to 1,000,000 bytes nothing is cut.
const CapCase kCapCases[] = {
    {999'999, 0, 999'999},
    {1'000'000, 0, 1'000'000},
    {1'000'001, 100'000, 900'001},
    {1'250'000, 100'000, 1'000'000},
};

std::string Pattern(std::size_t size) {
    std::string text(size, ' ');
    for (std::size_t i = 0; i < size; ++i) {
        // The i / 251 term breaks the period of 26, so a cut placed at the wrong offset gives
        // different text.
        text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    }
    return text;
}

TEST_F(CommLogTest, LogFileIsCutAtItsSizeCap) {
    const std::string record = "\r\n" + std::string(kStamp) + "   Sending\r\n<1>\r\n";
    for (const CapCase& c : kCapCases) {
        SCOPED_TRACE(c.size);
        const std::string before = Pattern(c.size);
        WriteText(LogPath(), before);
        auto log = MakeLog();
        log->LogByte(0x01, kLogSending);

        ASSERT_TRUE(log->FlushLog());

        // EXPECT_TRUE keeps gtest from printing both megabyte strings when they differ.
        EXPECT_TRUE(ReadText(LogPath()) == before.substr(c.keptFrom, c.keptLength) + record);
    }
}

TEST_F(CommLogTest, TraceFileIsCutAtItsSizeCap) {
    for (const CapCase& c : kCapCases) {
        SCOPED_TRACE(c.size);
        const std::string before = Pattern(c.size);
        WriteText(TracePath(), before);
        auto log = MakeLog();

        log->Trace("event");

        EXPECT_TRUE(ReadText(TracePath()) == before.substr(c.keptFrom, c.keptLength) + kStamp + " event\r\n");
    }
}

TEST_F(CommLogTest, FailedFlushKeepsTheBufferAndReportsOncePerRunOfFailures) {
    // A folder at the log's path makes every open of it fail.
    std::filesystem::create_directory(LogPath());
    auto log = MakeLog();
    log->LogByte(0x01, kLogSending);

    EXPECT_FALSE(log->FlushLog());
    log->LogByte(0x02, kLogSending);
    // The second failure in a row is not reported, and the buffer keeps both records for later.
    EXPECT_FALSE(log->FlushLog());

    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].textId, kLogFileErrorText);
    EXPECT_NE(reported[0].cause.find("MOR_COM.LOG"), std::string::npos);

    std::filesystem::remove(LogPath());
    ASSERT_TRUE(log->FlushLog());
    const std::string head = "\r\n" + std::string(kStamp) + "   Sending\r\n";
    EXPECT_EQ(ReadText(LogPath()), head + "<1>\r\n" + head + "<2>\r\n");

    std::filesystem::remove(LogPath());
    std::filesystem::create_directory(LogPath());
    // A failure after a success starts a new run and is reported again.
    EXPECT_FALSE(log->FlushLog());
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(CommLogTest, WriteErrorIsReportedAsLogHandlingError) {
    ASSERT_TRUE(std::filesystem::exists("/dev/full"));
    // /dev/full opens but refuses every write, so the error comes from writing rather than
    // opening.
    std::filesystem::create_symlink("/dev/full", LogPath());
    auto log = MakeLog();
    const std::vector<BYTE> telegram(255, 0x77);

    // Ten records of 813 characters pass the threshold after the seventh, so automatic flushes
    // fail from there on, yet only one report is made.
    for (int i = 0; i < 10; ++i) {
        log->LogSent(telegram.data(), 255);
    }

    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].textId, kLogHandlingErrorText);
    std::filesystem::remove(LogPath());
    ASSERT_TRUE(log->FlushLog());
    // The buffer survived the failed writes, so all ten records arrive.
    EXPECT_EQ(Occurrences(ReadText(LogPath()), "   Sending\r\n"), 10u);
}

// Each thread also traces and flushes at i = 0, 100, 200 and 300, giving the four ticks per thread
// counted at the end.
TEST_F(CommLogTest, ThreadsLoggingAtOnceLoseNoRecord) {
    WriteText(TracePath(), "");
    auto log = MakeLog();
    constexpr int kThreads = 4;
    constexpr int kRecordsEach = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&log, t] {
            const BYTE telegram[] = {0x03, static_cast<BYTE>(t), 0x01, 0x01, 0x26};
            for (int i = 0; i < kRecordsEach; ++i) {
                log->LogSent(telegram, sizeof telegram);
                if (i % 100 == 0) {
                    log->Trace("tick");
                    log->FlushLog();
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ASSERT_TRUE(log->FlushLog());

    const std::string text = ReadText(LogPath());
    const std::string head = "\r\n" + std::string(kStamp) + "   Sending\r\n";
    for (int t = 0; t < kThreads; ++t) {
        const std::string record = head + "<3><" + std::to_string(t) + "><1><1><26>\r\n";
        EXPECT_EQ(Occurrences(text, record), static_cast<std::size_t>(kRecordsEach)) << t;
    }
    // Each record body is 18 characters for a one-digit thread number; the total size shows no
    // bytes were torn off, doubled or interleaved.
    EXPECT_EQ(text.size(), static_cast<std::size_t>(kThreads * kRecordsEach) * (head.size() + 18));
    EXPECT_EQ(Occurrences(ReadText(TracePath()), " tick\r\n"), static_cast<std::size_t>(kThreads * 4));
}

TEST_F(CommLogTest, TimeStampIsEnglishWhateverTheLocale) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // Names from this locale would differ from the English ones FormatLogTime must produce.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "scripts/setup generates de_DE.UTF-8";
    std::tm sunday = FixedTime();
    sunday.tm_wday = 0;
    sunday.tm_mon = 11;
    sunday.tm_mday = 31;
    const std::string fixed = FormatLogTime(sunday);
    WriteText(TracePath(), "");
    // Built without a clock, so its stamp comes from the current time and only its shape can be
    // checked.
    CCommLog systemClockLog;
    systemClockLog.Trace("now");
    // The locale is restored before any expectation, so a failing one cannot leave it German for
    // later tests.
    std::setlocale(LC_ALL, previous.c_str());

    EXPECT_EQ(fixed, "Sunday, December 31, 2024  09:05:07");
    const std::regex line(
        "(Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday), "
        "(January|February|March|April|May|June|July|August|September|October|"
        "November|December) [0-3][0-9], [0-9]{4}  [0-2][0-9]:[0-5][0-9]:[0-6][0-9] now\r\n");
    EXPECT_TRUE(std::regex_match(ReadText(TracePath()), line)) << ReadText(TracePath());
}

} // namespace
