// The Intel HEX core: reading a download text (records, segments, every kind of bad line), the
// records the read-back writes, and the download telegrams built from a file.
#include "CommunicationClass.h"
#include "IntelHex.h"
#include "Telegrams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Records of a small image: 16 bytes at 0x8000, 4 at 0x8010, then 3 bytes at 0x10000.
const std::string kData1 = ":10800000000102030405060708090A0B0C0D0E0FF8";
const std::string kData2 = ":04801000AABBCCDD5E";
const std::string kJump1000 = ":020000021000EC";
const std::string kData3 = ":03000000010203F7";
const std::string kEnd = ":00000001FF";
// Records that leave a gap after kData1 or lie above it.
const std::string kData0x8014 = ":02801400EEFF7D";
const std::string kData0x8100 = ":02810000EEFF90";

// Appends the line end after every line, the last one included, so a file built only with Lines
// ends in a closed line; tests that want an unclosed end record add kEnd after the call.
std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) {
        text += line + end;
    }
    return text;
}

// A record's raw bytes run count, two address bytes, type, data and checksum, as the kData2 check
// in the first read test shows.
std::vector<BYTE> Bytes(const HexRecord& record) {
    return record.bytes;
}

// Address -> byte of every data record, with the segment jumps applied.
std::map<DWORD, BYTE> Image(const IntelHexRead& read) {
    std::map<DWORD, BYTE> image;
    DWORD base = 0;
    for (const HexRecord& record : read.records) {
        if (record.Type() == kHexSegmentAddress) {
            // The segment value is the first two data bytes shifted left by four: for kJump1000
            // the bytes 0x10, 0x00 give 0x1000 << 4 = 0x10000.
            base = static_cast<DWORD>(record.bytes[4] << 8 | record.bytes[5]) << 4;
        } else if (record.Type() == kHexData) {
            // Address() is the record's offset field, so the current base must be added: kData3 at
            // offset 0 after kJump1000 lands at 0x10000.
            DWORD address = base + record.Address();
            for (BYTE b : record.Data()) {
                image[address++] = b;
            }
        }
    }
    return image;
}

TEST(IntelHexRead, GoodFileGivesItsRecordsAndOneSegmentPerAddressJump) {
    const IntelHexRead read = ReadIntelHex(Lines({kData1, kData2, kJump1000, kData3, kEnd}));
    ASSERT_TRUE(read.Ok()) << DescribeHexProblem(read.problems.front());
    ASSERT_EQ(read.records.size(), 5u);
    EXPECT_EQ(Bytes(read.records[1]),
              (std::vector<BYTE>{0x04, 0x80, 0x10, 0x00, 0xAA, 0xBB, 0xCC, 0xDD, 0x5E}));
    EXPECT_EQ(read.records[3].line, 4);
    // A final line end sends the end record too.
    EXPECT_EQ(read.records[4].Type(), kHexEndOfFile);
    ASSERT_EQ(read.segments.size(), 2u);
    EXPECT_EQ(read.segments[0].start, 0x8000u);
    // A segment's end is its last byte, inclusive: kData2 covers 0x8010 to 0x8013. The sum adds
    // data bytes only: 0 through 15 give 0x78, and 0xAA+0xBB+0xCC+0xDD give 0x30E, together 0x386.
    EXPECT_EQ(read.segments[0].end, 0x8013u);
    EXPECT_EQ(read.segments[0].sum, 0x386);
    EXPECT_EQ(read.segments[1].start, 0x10000u);
    EXPECT_EQ(read.segments[1].end, 0x10002u);
    EXPECT_EQ(read.segments[1].sum, 6);
}

TEST(IntelHexRead, EndRecordWithoutLineEndIsRecognisedAndNotSent) {
    // The end record's checksum digits may be lower case. Either way the record ends the file
    // without a line end and is left out of the records.
    for (const std::string& end : {kEnd, std::string(":00000001ff")}) {
        const IntelHexRead read = ReadIntelHex(Lines({kData1}) + end);
        ASSERT_TRUE(read.Ok()) << end;
        ASSERT_EQ(read.records.size(), 1u);
        EXPECT_EQ(read.records[0].Type(), kHexData);
    }
}

TEST(IntelHexRead, LinesEndInCarriageReturnLineFeedOrBoth) {
    // The line count stays three with "\r\n", so a carriage return followed by a line feed counts
    // as one line end, not as a blank line between them.
    for (const char* end : {"\r", "\n", "\r\n"}) {
        const IntelHexRead read = ReadIntelHex(Lines({kData1, kData2, kEnd}, end));
        ASSERT_TRUE(read.Ok()) << DescribeHexProblem(read.problems.front());
        EXPECT_EQ(read.records.size(), 3u);
        EXPECT_EQ(read.records[2].line, 3);
    }
    const IntelHexRead lowerCase = ReadIntelHex(Lines({":04801000aabbccdd5e", kEnd}));
    ASSERT_TRUE(lowerCase.Ok());
    EXPECT_EQ(lowerCase.records[0].Data()[0], 0xAA);
}

TEST(IntelHexRead, BlankLinesAfterTheEndRecordAreSkipped) {
    // The third text ends in a mixed "\r\n\n"; whatever blank lines that yields lie after the end
    // record and are skipped.
    for (const std::string& text : {Lines({kData1, kEnd, "", ""}), Lines({kData1, kEnd, "", ""}, "\n"),
                                    Lines({kData1, kEnd}) + "\r\n\n"}) {
        const IntelHexRead read = ReadIntelHex(text);
        ASSERT_TRUE(read.Ok()) << DescribeHexProblem(read.problems.front());
        EXPECT_EQ(read.records.size(), 2u);
    }
}

// A start segment address record, as objcopy writes it for a program's entry, is taken.
TEST(IntelHexRead, StartSegmentAddressRecordIsTakenAndSent) {
    // The type 03 record carries four data bytes but does not enter the segment: its end stays at
    // kData1's last byte 0x800F.
    const IntelHexRead read = ReadIntelHex(Lines({kData1, ":040000030000800079", kEnd}));
    ASSERT_TRUE(read.Ok()) << DescribeHexProblem(read.problems.front());
    ASSERT_EQ(read.records.size(), 3u);
    EXPECT_EQ(read.records[1].Type(), kHexStartSegment);
    ASSERT_EQ(read.segments.size(), 1u);
    EXPECT_EQ(read.segments[0].end, 0x800Fu);
}

TEST(IntelHexRead, RecordsKnowTheirAddressInMemory) {
    const IntelHexRead read = ReadIntelHex(Lines({kData2, kJump1000, kData3, kEnd}));
    ASSERT_TRUE(read.Ok());
    // Start() adds the current segment base to the offset field: kData2 stays at 0x8010, while
    // kData3 after the jump starts at 0x10000.
    EXPECT_EQ(read.records[0].Start(), 0x8010u);
    EXPECT_EQ(read.records[2].Start(), 0x10000u);
}

TEST(IntelHexAreas, EveryDataRecordMustLieWithinOneArea) {
    struct Case {
        const char* name;
        std::vector<FlashArea> areas;
        std::vector<int> lines; // of the records outside
    };
    const Case cases[] = {
        {"inside", {{0x8000, 0x8014}, {0x10000, 0x10003}}, {}},
        {"across two areas that touch", {{0x8000, 0x8012}, {0x8012, 0x9000}, {0x10000, 0x10003}}, {2}},
        {"one byte short at the end", {{0x8000, 0x8014}, {0x10000, 0x10002}}, {4}},
        {"starts before the area", {{0x8001, 0x8014}, {0x10000, 0x10003}}, {1}},
        {"no areas", {}, {1, 2, 4}},
    };
    const IntelHexRead read = ReadIntelHex(Lines({kData1, kData2, kJump1000, kData3, kEnd}));
    ASSERT_TRUE(read.Ok());
    for (const Case& c : cases) {
        std::vector<int> lines;
        // Every problem returned is OutsideMemory and names the line of the record. An empty area
        // list flags each data record.
        for (const HexProblem& problem : CheckHexAreas(read, c.areas)) {
            EXPECT_EQ(problem.kind, HexProblemKind::OutsideMemory);
            lines.push_back(problem.line);
        }
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

// One refused file: its text, the first problem expected and that problem's line, where 0 marks
// problems of the whole file such as a missing end or no data.
struct BadFile {
    const char* name;
    std::string text;
    HexProblemKind kind;
    int line;
};

class IntelHexBadFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(IntelHexBadFile, IsRefusedNamingTheProblemAndItsLine) {
    const BadFile& bad = GetParam();
    // A refused read keeps neither records nor segments, so no part of a bad file can be sent.
    const IntelHexRead read = ReadIntelHex(bad.text);
    ASSERT_FALSE(read.Ok());
    EXPECT_EQ(read.problems.front().kind, bad.kind);
    EXPECT_EQ(read.problems.front().line, bad.line);
    EXPECT_TRUE(read.records.empty());
    EXPECT_TRUE(read.segments.empty());
    EXPECT_FALSE(DescribeHexProblem(read.problems.front()).empty());
    // adjacent_find catches the same kind and line reported twice in a row. A bad line must give
    // one problem, not one per check it fails.
    const auto sameAgain = std::adjacent_find(read.problems.begin(), read.problems.end(), [](auto a, auto b) {
        return a.kind == b.kind && a.line == b.line;
    });
    EXPECT_EQ(sameAgain, read.problems.end()) << "each problem is named once";
}

// kData1 is 43 characters long, so adding two digits gives the 45 characters of the first case.
// CutInALine ends in the first nine characters of kData2 with no line end at all.
INSTANTIATE_TEST_SUITE_P(
    Lines, IntelHexBadFile,
    ::testing::Values(
        BadFile{"Line45Characters", Lines({kData1, kData1 + "00"}) + kEnd, HexProblemKind::LineTooLong, 2},
        BadFile{"NoColon", Lines({kData1, kData2.substr(1)}) + kEnd, HexProblemKind::NoRecordMark, 2},
        BadFile{"EmptyLine", Lines({kData1, "", kData2}) + kEnd, HexProblemKind::BlankLine, 2},
        BadFile{"OddDigits", Lines({kData1, kData2 + "0"}) + kEnd, HexProblemKind::NotHexadecimal, 2},
        BadFile{"NotHex", Lines({kData1, ":04801000AABBCCDG5E"}) + kEnd, HexProblemKind::NotHexadecimal, 2},
        BadFile{"TooShort", Lines({kData1, ":00000000"}) + kEnd, HexProblemKind::TooShort, 2},
        BadFile{"CountTooHigh", Lines({kData1, ":05801000AABBCCDD5D"}) + kEnd, HexProblemKind::CountMismatch,
                2},
        BadFile{"BadChecksum", Lines({kData1, ":04801000AABBCCDD5F"}) + kEnd, HexProblemKind::BadChecksum, 2},
        BadFile{"JumpOfWrongLength", Lines({kData1, ":03000002100000EB"}) + kEnd, HexProblemKind::JumpFormat,
                2},
        BadFile{"RecordAfterEnd", Lines({kData1, kEnd, kData2}), HexProblemKind::AfterEnd, 3},
        BadFile{"CutInALine", Lines({kData1}) + kData2.substr(0, 9), HexProblemKind::UnclosedLastLine, 2},
        BadFile{"CutAfterALine", Lines({kData1, kData2}), HexProblemKind::MissingEnd, 0},
        BadFile{"Empty", "", HexProblemKind::MissingEnd, 0},
        BadFile{"ExtendedLinearAddress", Lines({":020000040010EA", kData1, kEnd}), HexProblemKind::RecordType,
                1},
        BadFile{"StartLinearAddress", Lines({kData1, ":040000050010800067", kEnd}),
                HexProblemKind::RecordType, 2},
        BadFile{"Type06", Lines({kData1, ":020000061122C5", kEnd}), HexProblemKind::RecordType, 2},
        BadFile{"EndRecordWithData", Lines({kData1, ":0100000100FE"}), HexProblemKind::RecordLength, 2},
        BadFile{"ShortStartAddress", Lines({kData1, ":0200000300807B", kEnd}), HexProblemKind::RecordLength,
                2},
        BadFile{"OnlyTheEndRecord", Lines({kEnd}), HexProblemKind::NoData, 0},
        BadFile{"NoDataBytes", Lines({kJump1000, ":0080000080", kEnd}), HexProblemKind::NoData, 0},
        BadFile{"BlankLineBeforeTheEnd", Lines({kData1, ""}) + kEnd, HexProblemKind::BlankLine, 2},
        // The controller sums its memory from a segment's first record to the end of its last.
        BadFile{"DescendingAddresses", Lines({kData0x8100, kData1}) + kEnd, HexProblemKind::OutOfOrder, 2},
        BadFile{"RecordBelowTheFirst", Lines({kData2, kData1}) + kEnd, HexProblemKind::OutOfOrder, 2},
        BadFile{"LastRecordNotTheHighest", Lines({kData1, kData0x8014, kData2}) + kEnd,
                HexProblemKind::OutOfOrder, 3},
        BadFile{"DuplicatedRecord", Lines({kData1, kData2, kData2}) + kEnd, HexProblemKind::Overlap, 3},
        BadFile{"PartlyRepeated", Lines({kData1, ":04800E00AABBCCDD60"}) + kEnd, HexProblemKind::Overlap, 2},
        BadFile{"RepeatedInAnotherSegment",
                Lines({kData2, kJump1000, kData3, ":020000020000FC", kData2}) + kEnd, HexProblemKind::Overlap,
                5},
        BadFile{"GapInASegment", Lines({kData1, kData0x8014}) + kEnd, HexProblemKind::Gap, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IntelHexRead, SixthAddressJumpAfterFiveSegmentsIsRefused) {
    std::vector<std::string> lines;
    for (DWORD segment = 0; segment < 6; ++segment) {
        lines.push_back(kData1);
        // HexSegmentLine ends in "\r\n". Cutting it to kJump1000's length strips that, since Lines
        // adds its own line end. Bases 0x10000, 0x20000 and so on put each kData1 copy at a new
        // address.
        lines.push_back(HexSegmentLine((segment + 1) << 16).substr(0, kJump1000.size()));
    }
    const IntelHexRead read = ReadIntelHex(Lines(lines) + kEnd);
    ASSERT_FALSE(read.Ok());
    EXPECT_EQ(read.problems.front().kind, HexProblemKind::TooManyJumps);
    EXPECT_EQ(read.problems.front().line, 12);
    // The first ten lines keep five jumps, the last one followed only by the end record, and that
    // file is accepted.
    lines.resize(10);
    EXPECT_TRUE(ReadIntelHex(Lines(lines) + kEnd).Ok());
}

TEST(IntelHexRead, DownloadLongerThanTheQueueIsRefused) {
    // The download request, the records and the one segment check must fit the queue.
    const auto file = [](int records) {
        std::string text;
        for (int i = 0; i < records; ++i) {
            // Each record holds one byte at offset i, so the records form one unbroken segment and
            // only their count changes between the two calls.
            const BYTE data[] = {static_cast<BYTE>(i)};
            text += HexRecordLine(kHexData, static_cast<WORD>(i), data);
        }
        return text + kEnd;
    };
    // kQueueSlots - 2 records is the most that is accepted; one record more is refused as
    // TooManyTelegrams.
    EXPECT_TRUE(ReadIntelHex(file(kQueueSlots - 2)).Ok());
    const IntelHexRead read = ReadIntelHex(file(kQueueSlots - 1));
    ASSERT_FALSE(read.Ok());
    EXPECT_EQ(read.problems.front().kind, HexProblemKind::TooManyTelegrams);
}

// Records between a segment's first and last may come in any order: the controller's sum over the
// range still holds every byte once.
TEST(IntelHexRead, OnlyASegmentsFirstAndLastRecordsMustHoldItsEnds) {
    const std::string kData0x8010 = ":048010000102030462";
    // After kData1 the records cover 0x8010 to 0x8019 in the order 0x8016, 0x8010, 0x8014, 0x8018.
    // No gap or overlap remains, and the last record holds the highest byte, 0x8019.
    const IntelHexRead permuted = ReadIntelHex(
        Lines({kData1, ":02801600112235", kData0x8010, ":028014003344F3", ":028018005566AB"}) + kEnd);
    ASSERT_TRUE(permuted.Ok()) << DescribeHexProblem(permuted.problems.front());
    ASSERT_EQ(permuted.segments.size(), 1u);
    EXPECT_EQ(permuted.segments[0].start, 0x8000u);
    EXPECT_EQ(permuted.segments[0].end, 0x8019u);
    // The sum is 0x78 for kData1, 10 for 01 02 03 04, and the byte pairs of the three two-byte
    // records.
    EXPECT_EQ(permuted.segments[0].sum, 0x78 + 10 + 0x33 + 0x44 + 0x11 + 0x22 + 0x55 + 0x66);
}

TEST(IntelHexWrite, RecordsCarryTheirChecksumAndCrLf) {
    // A segment line keeps only the 64 KiB page of its address: 0x8000 writes 0x0000, and 0x2ABCD
    // writes 0x2000, which reads back as base 0x20000.
    EXPECT_EQ(HexSegmentLine(0x8000), ":020000020000FC\r\n");
    EXPECT_EQ(HexSegmentLine(0x10000), ":020000021000EC\r\n");
    EXPECT_EQ(HexSegmentLine(0x2ABCD), ":020000022000DC\r\n");
    const BYTE data[] = {0xAA, 0xBB, 0xCC, 0xDD};
    EXPECT_EQ(HexRecordLine(kHexData, 0x8010, data), kData2 + "\r\n");
}

TEST(IntelHexWrite, WrittenFileReadsBackToTheSameImage) {
    std::map<DWORD, BYTE> written;
    std::string text;
    // Each page gets a jump and four 16-byte records from 0xFFC0 up to offset 0xFFFF, so the
    // offset field reaches its top without wrapping.
    for (DWORD page : {0x0000u, 0x10000u, 0x20000u}) {
        text += HexSegmentLine(page);
        for (DWORD offset = 0xFFC0; offset < 0x10000; offset += 16) {
            std::vector<BYTE> data;
            for (DWORD i = 0; i < 16; ++i) {
                // Each byte is its full address times 13, cut to eight bits. The same offset in
                // different pages then holds different bytes, so a wrong base shows in the image.
                data.push_back(static_cast<BYTE>((page + offset + i) * 13));
                written[page + offset + i] = data.back();
            }
            text += HexRecordLine(kHexData, static_cast<WORD>(offset), data);
        }
    }
    const IntelHexRead read = ReadIntelHex(text + kEnd);
    ASSERT_TRUE(read.Ok()) << DescribeHexProblem(read.problems.front());
    EXPECT_EQ(Image(read), written);
    // The jump to page 0 also opens a segment, so three jumps give three segments.
    ASSERT_EQ(read.segments.size(), 3u);
    EXPECT_EQ(read.segments[2].start, 0x2FFC0u);
    EXPECT_EQ(read.segments[2].end, 0x2FFFFu);
}

TEST(FlashDownloadTelegrams, RequestRecordsAndOneCheckPerSegment) {
    const IntelHexRead read = ReadIntelHex(Lines({kData2, kJump1000, kData3, kEnd}));
    ASSERT_TRUE(read.Ok());
    const TransferRequest request = MakeFlashDownload(read);
    EXPECT_FALSE(request.collect);
    EXPECT_FALSE(request.multiFrame);
    // After the request, every record goes out behind 0x36 as its raw bytes, with the segment and
    // end records included. The first byte counts the 0x36 byte and what follows before the
    // checksum: 1 + 9 = 0x0A for kData2. One 0x31 check per segment follows, holding the start and
    // the inclusive end as three bytes each and the sum as two: 0x8010, 0x8013 and 0x030E, then
    // 0x10000, 0x10002 and 6.
    const std::vector<Telegram> expected{
        {0x01, 0x34, 0x35},
        WithChecksum({0x0A, 0x36, 0x04, 0x80, 0x10, 0x00, 0xAA, 0xBB, 0xCC, 0xDD, 0x5E}),
        WithChecksum({0x08, 0x36, 0x02, 0x00, 0x00, 0x02, 0x10, 0x00, 0xEC}),
        WithChecksum({0x09, 0x36, 0x03, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0xF7}),
        WithChecksum({0x06, 0x36, 0x00, 0x00, 0x00, 0x01, 0xFF}),
        WithChecksum({0x0A, 0x31, 0x80, 0x00, 0x80, 0x10, 0x00, 0x80, 0x13, 0x03, 0x0E}),
        WithChecksum({0x0A, 0x31, 0x80, 0x01, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x06}),
    };
    EXPECT_EQ(request.telegrams, expected);
}

TEST(FlashDownloadTelegrams, RefusedTextLeavesTheQueueEmpty) {
    CommunicationClass comm;
    const std::string good = Lines({kData1}) + kEnd;
    ASSERT_TRUE(comm.BuildFlashDownload(good.data(), static_cast<int>(good.size())));
    EXPECT_TRUE(comm.HasPendingTelegrams());
    const std::string bad = Lines({kData1, ":04801000AABBCCDD5F"}) + kEnd;
    // The refused text also clears the telegrams queued by the earlier good build, not just its
    // own.
    EXPECT_FALSE(comm.BuildFlashDownload(bad.data(), static_cast<int>(bad.size())));
    EXPECT_FALSE(comm.HasPendingTelegrams());
    // Only the given length counts: the text after it is never read.
    EXPECT_FALSE(comm.BuildFlashDownload(good.data(), static_cast<int>(good.size()) - 1));
}

} // namespace
