// The flash read-back as plain data: the memory map answer and the HEX text built from memory answers.
#include "FlashReadBack.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A collected memory-structure answer: format byte, 61 05, the entries, one trailing byte.
std::vector<BYTE> MapAnswer(const std::vector<FlashArea>& areas) {
    // The three leading bytes are fixed, so entries start at offset 3. Each area then adds eight
    // bytes: start and end as three bytes each, high byte first, then FF FF. For {0x8000, 0x10000}
    // that is 00 80 00 01 00 00 FF FF.
    std::vector<BYTE> answer{0x00, 0x61, 0x05};
    for (const FlashArea& area : areas) {
        for (DWORD address : {area.start, area.end}) {
            answer.insert(answer.end(), {static_cast<BYTE>(address >> 16), static_cast<BYTE>(address >> 8),
                                         static_cast<BYTE>(address)});
        }
        answer.insert(answer.end(), {0xFF, 0xFF});
    }
    answer.push_back(0x00);
    return answer;
}

// A memory answer: 22 61 06, 32 bytes counting up from first, checksum.
std::vector<BYTE> MemoryAnswer(BYTE first) {
    std::vector<BYTE> answer{0x22, 0x61, 0x06};
    for (int i = 0; i < kFlashReadCount; ++i) {
        answer.push_back(static_cast<BYTE>(first + i));
    }
    answer.push_back(0x00);
    return answer;
}

// Feeds answers until done; the addresses asked for, in order.
std::vector<DWORD> ReadAll(CFlashReadBack& readBack) {
    std::vector<DWORD> addresses;
    BYTE first = 0;
    // The cap of 100 reads ends the loop even if Done() never turns true, so a broken read-back
    // fails the expectations instead of hanging the test.
    while (!readBack.Done() && addresses.size() < 100) {
        addresses.push_back(readBack.NextAddress());
        const std::vector<BYTE> answer = MemoryAnswer(first);
        EXPECT_TRUE(readBack.TakeAnswer(answer.data(), static_cast<int>(answer.size())));
        // Advancing first by one read's length makes the bytes continue across answers: the first
        // answer carries 0x00..0x1F and the second 0x20..0x3F, which is why the expected HEX data
        // counts up without a break.
        first = static_cast<BYTE>(first + kFlashReadCount);
    }
    return addresses;
}

TEST(FlashMemoryMap, TwoAreasOf32KiBGiveAProgressRangeOf2048) {
    const std::vector<BYTE> answer = MapAnswer({{0x8000, 0x10000}, {0x10000, 0x18000}});
    const FlashMemoryMap map = DecodeMemoryMap(answer.data(), static_cast<int>(answer.size()));
    ASSERT_EQ(map.areas.size(), 2u);
    EXPECT_EQ(map.areas[1].start, 0x10000u);
    EXPECT_EQ(map.areas[1].end, 0x18000u);
    EXPECT_EQ(map.total, 0x10000);
    // Two 32 KiB areas total 0x10000 = 65536 bytes, and 65536 / 32 = 2048, one progress step per
    // 32-byte read.
    EXPECT_EQ(map.ProgressRange(), 2048);
    EXPECT_TRUE(map.Valid());
}

TEST(FlashMemoryMap, AtMostFiveAreasAreTaken) {
    // Six equal 256-byte areas are offered; the decoder keeps five.
    const std::vector<BYTE> answer = MapAnswer(std::vector<FlashArea>(6, {0x8000, 0x8100}));
    EXPECT_EQ(DecodeMemoryMap(answer.data(), static_cast<int>(answer.size())).areas.size(), 5u);
}

TEST(FlashMemoryMap, ImpossibleAreasAreInvalid) {
    struct Case {
        const char* name;
        std::vector<FlashArea> areas;
        bool valid;
    };
    // The limits the cases mark: at most 75000 bytes in total, end above start, no empty area, end
    // at most 0x100000, and at most six ranges when an area touching two 64 KiB pages counts
    // twice. Four areas of which two straddle 0x10000 and 0x20000 give six ranges; five such areas
    // give seven.
    const Case cases[] = {
        {"none", {}, false},
        {"75000 bytes", {{0x8000, 0x8000 + 75'000}}, true},
        {"75001 bytes", {{0x8000, 0x8000 + 75'001}}, false},
        {"end before start", {{0x9000, 0x8000}}, false},
        {"empty area", {{0x8000, 0x9000}, {0x9000, 0x9000}}, false},
        {"beyond 1 MiB", {{0xFFF00, 0x100100}}, false},
        {"up to 1 MiB", {{0xFFF00, 0x100000}}, true},
        {"six address ranges",
         {{0x0FFF0, 0x10010}, {0x1FFF0, 0x20010}, {0x30000, 0x30020}, {0x40000, 0x40020}},
         true},
        {"seven address ranges: five areas, two crossing a page",
         {{0x0FFF0, 0x10010}, {0x1FFF0, 0x20010}, {0x30000, 0x30020}, {0x40000, 0x40020}, {0x50000, 0x50020}},
         false},
    };
    for (const Case& c : cases) {
        const std::vector<BYTE> answer = MapAnswer(c.areas);
        EXPECT_EQ(DecodeMemoryMap(answer.data(), static_cast<int>(answer.size())).Valid(), c.valid) << c.name;
    }
}

TEST(FlashReadBackText, TwoRecordsPerReadAndASegmentRecordBeforeTheSecondArea) {
    CFlashReadBack readBack({{0x8000, 0x8040}, {0x10000, 0x10020}});
    EXPECT_EQ(ReadAll(readBack), (std::vector<DWORD>{0x8000, 0x8020, 0x10000}));
    // Each 32-byte read becomes two 16-byte data records. Before the area at 0x10000 comes an
    // extended segment record with base 0x1000, after which record addresses restart at 0000; its
    // checksum is 02+00+00+02+10+00 = 0x14 and 0x100 - 0x14 = 0xEC. The end-of-file record has no
    // line break after it.
    EXPECT_EQ(readBack.Text(), ":10800000000102030405060708090A0B0C0D0E0FF8\r\n"
                               ":10801000101112131415161718191A1B1C1D1E1FE8\r\n"
                               ":10802000202122232425262728292A2B2C2D2E2FD8\r\n"
                               ":10803000303132333435363738393A3B3C3D3E3FC8\r\n"
                               ":020000021000EC\r\n"
                               ":10000000404142434445464748494A4B4C4D4E4F78\r\n"
                               ":10001000505152535455565758595A5B5C5D5E5F68\r\n"
                               ":00000001FF");
}

TEST(FlashReadBackText, AreaAboveTheFirst64KiBGetsItsSegmentFirst) {
    CFlashReadBack readBack({{0x10000, 0x10020}});
    ReadAll(readBack);
    // 17 characters are the 15 of the segment record plus CR LF, so nothing comes before it.
    EXPECT_EQ(readBack.Text().substr(0, 17), ":020000021000EC\r\n");
}

TEST(FlashReadBackText, LastReadOfAnAreaMayReachPastItsEndButTheFileDoesNot) {
    // The 48-byte area needs two reads covering 64 bytes, yet only three records up to 0x8030 are
    // written; the second answer's last 16 bytes are dropped.
    CFlashReadBack readBack({{0x8000, 0x8030}});
    EXPECT_EQ(ReadAll(readBack), (std::vector<DWORD>{0x8000, 0x8020}));
    EXPECT_EQ(readBack.Text(), ":10800000000102030405060708090A0B0C0D0E0FF8\r\n"
                               ":10801000101112131415161718191A1B1C1D1E1FE8\r\n"
                               ":10802000202122232425262728292A2B2C2D2E2FD8\r\n"
                               ":00000001FF");
}

// Whatever the areas, the file names each of their addresses once and no other, and the
// download reads it.
TEST(FlashReadBackText, FileCoversExactlyTheAreasAndTheDownloadTakesIt) {
    // The maps probe the edges: an area ending exactly at 1 MiB, a 24-byte one whose 32-byte read
    // would pass 1 MiB, one crossing 0x10000 after 8 bytes, and four areas straddling page lines.
    const std::vector<std::vector<FlashArea>> maps = {
        {{0xFFFF0, 0x100000}},
        {{0xFFFE8, 0x100000}},
        {{0x0FFF8, 0x10018}},
        {{0x0FFF0, 0x10010}, {0x1FFF0, 0x20010}, {0x30000, 0x30020}, {0x40000, 0x40020}},
    };
    for (const auto& areas : maps) {
        SCOPED_TRACE(std::to_string(areas.front().start));
        CFlashReadBack readBack(areas);
        ReadAll(readBack);
        ASSERT_TRUE(readBack.Done());
        const IntelHexRead read = ReadIntelHex(readBack.Text());
        ASSERT_TRUE(read.Ok()) << DescribeHexProblem(read.problems.front());
        EXPECT_TRUE(CheckHexAreas(read, areas).empty());
        std::set<DWORD> named;
        for (const HexRecord& record : read.records) {
            // Only data records add addresses. A repeated address makes insert return false and
            // fails here.
            for (DWORD i = 0; record.Type() == kHexData && i < record.Count(); ++i) {
                EXPECT_TRUE(named.insert(record.Start() + i).second) << "named twice: " << record.Start() + i;
            }
        }
        std::set<DWORD> inAreas;
        for (const FlashArea& area : areas) {
            for (DWORD address = area.start; address < area.end; ++address) {
                inAreas.insert(address);
            }
        }
        // Set equality shows that no address outside the areas was written and none inside was
        // left out.
        EXPECT_EQ(named, inAreas);
    }
}

TEST(FlashReadBackText, ShortAnswerIsRefusedAndNothingAppended) {
    CFlashReadBack readBack({{0x8000, 0x8040}});
    std::vector<BYTE> answer = MemoryAnswer(0);
    // The answer is cut to the three header bytes and 31 data bytes, one short of a read and
    // without its checksum. The refusal must leave the next address and the text unchanged.
    answer.resize(3 + kFlashReadCount - 1);
    EXPECT_FALSE(readBack.TakeAnswer(answer.data(), static_cast<int>(answer.size())));
    EXPECT_EQ(readBack.NextAddress(), 0x8000u);
    EXPECT_TRUE(readBack.Text().empty());
}

} // namespace
