// The KELM offline reader: its line parser, and the reader against the simulator's stream.
#include "LinkFixture.h"
#include "OfflineReader.h"

#include <thread>

namespace {

std::vector<BYTE> Block(const std::string& text) {
    return std::vector<BYTE>(text.begin(), text.end());
}

OfflineValues Parsed(const std::string& text, OfflineValues values) {
    const std::vector<BYTE> block = Block(text);
    std::string_view line;
    if (LastOfflineLine(block.data(), static_cast<int>(block.size()), line)) {
        ParseOfflineLine(line, values);
    }
    return values;
}

// A block of two stream lines whose second one is given (the first is filler).
std::string TwoLines(const std::string& last) {
    return "   9   9   9   9   9   9   9   9\r" + last + "\r";
}

} // namespace

TEST(OfflineReaderParse, LinesOfEightNumbersAreReadOthersSkipped) {
    struct Case {
        std::string block;
        OfflineValues expected;
    };
    const OfflineValues before{1, 2, 3, 4, 5, 6, 7, 8};
    const Case cases[] = {
        {TwoLines("  12 345 -67   0   1  -5 999   7"), {12, 345, -67, 0, 1, -5, 999, 7}},
        {TwoLines(" 1234 -5678 7 40000 -40000 +5 0 99"), {1234, -5678, 7, 32767, -32768, 5, 0, 99}},
        {TwoLines("99999999999999999999 -99999999999999999999 0 0 0 0 0 0"), {32767, -32768, 0, 0, 0, 0, 0, 0}},
        // A number that touches its neighbour, too few or too many numbers, or a word: the line is
        // skipped rather than read with its values shifted.
        {TwoLines("   0  50-100   8  40   0   2   0"), before},
        {TwoLines("  12 345 -67"), before},
        {TwoLines("   1   2   3   4   5   6   7   8   9"), before},
        {TwoLines("   1   2   3   x   5   6   7   8"), before},
        // The only carriage return within the first 33 characters, or none: nothing changes.
        {"  10  20  30  40  50  60  70  8\r", before},
        {"  10  20  30  40  50  60  70  80  90", before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(Parsed(c.block, before), c.expected);
    }
}

TEST(OfflineReaderParse, ParseBlockTakesTheLastWholeLine) {
    COfflineReader reader;
    const std::vector<BYTE> block = Block("345 -67\r  12 345 -67   0   1  -5 999   7\r  1");
    reader.ParseBlock(block.data(), static_cast<int>(block.size()));
    short values[kOfflineValueCount] = {};
    reader.GetValues(values);
    EXPECT_EQ(std::vector<short>(values, values + kOfflineValueCount),
              (std::vector<short>{12, 345, -67, 0, 1, -5, 999, 7}));
}

TEST_F(LinkTest, OfflineReaderReadsTheStreamAndFreesThePort) {
    Start(sim::Family::Kelm, false);
    const int simOwn = OpenDescriptorsOf(m_Sim->SlavePath());
    // Numbers of four characters too, which a stream without a blank before each would run together.
    const std::array<std::int16_t, 8> streamed{0, 50, -100, 8, 1000, -5, -999, 7};
    m_Sim->SetOfflineValues(streamed);
    {
        COfflineReader reader;
        ASSERT_TRUE(reader.Start());
        short values[kOfflineValueCount] = {};
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (!std::equal(streamed.begin(), streamed.end(), values) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
            reader.GetValues(values);
        }
        EXPECT_TRUE(std::equal(streamed.begin(), streamed.end(), values));
        EXPECT_TRUE(reader.Stop());
        EXPECT_FALSE(reader.StartFailed());
        EXPECT_FALSE(reader.ReadFailed());
    }
    // The stream was switched on and off again.
    const std::vector<BYTE> onAndOff{'M', 'M'};
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (ReceivedOnTheLine((m_Folder / "line.log").string()) != onAndOff &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(ReceivedOnTheLine((m_Folder / "line.log").string()), onAndOff);
    EXPECT_EQ(OpenDescriptorsOf(m_Sim->SlavePath()), simOwn);
    SerialPort again;
    EXPECT_EQ(again.Open(ResolvePortName(g_PortName)), PortError::None);
}

TEST_F(LinkTest, OfflineReaderWithoutAPortFailsToStart) {
    Start(sim::Family::Kelm);
    fs::create_symlink("/dev/null", m_Folder / "ports" / "COM9");
    std::strcpy(g_PortName, "COM9");
    COfflineReader reader;
    ASSERT_TRUE(reader.Start());
    reader.Stop();
    EXPECT_TRUE(reader.StartFailed());
}
