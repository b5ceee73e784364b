/*
 * Reads Intel HEX text for a flash download and writes single records back out. Reader splits the
 * text into numbered lines and checks each record's form, byte count, checksum and type. It passes
 * address-jump and data records to SegmentBuilder, which groups the data records into segments,
 * each with an end address and a 16-bit byte sum. When the read is Ok after the last line, the
 * records of each segment are checked for order, gaps and overlaps. Any problem empties the
 * records and segments, so only the problem list reaches the caller; CheckHexAreas is a separate
 * pass against memory areas.
 */
#include "IntelHex.h"

#include "CommunicationClass.h"
#include "Telegrams.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

constexpr std::size_t kRecordOverhead = 5; // count, address high and low, type, checksum
// Digits after ':' in a jump record: five overhead bytes plus the two-byte segment value, two
// digits each.
constexpr std::size_t kJumpLineDigits = 14;
constexpr BYTE kStartSegmentCount = 4; // CS and IP
constexpr int kSegmentShift = 4;       // a segment value counts 16 bytes
// Keeps the top four bits of a 16-bit segment value, so a written jump points at the start of a 64
// KiB page.
constexpr DWORD kPageSegmentMask = 0xF000;
constexpr char kDigits[] = "0123456789ABCDEF";

// Maps one digit of either case to 0..15, and any other character to -1, which Decode reports as a
// non-hexadecimal line.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The end record, compared without regard to case.
bool IsEndRecord(std::string_view line) {
    // Only the line's characters are uppercased; the constant's characters are compared as they
    // stand.
    const std::string_view end(kHexEndRecord);
    return line.size() == end.size() && std::equal(line.begin(), line.end(), end.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == b;
           });
}

// Appends the bytes after ':' to bytes, two digits each, and returns the first problem found. On a
// problem the bytes may be partly filled, but TakeLine then drops the record. For example,
// ":00000001FF" gives the five bytes 00 00 00 01 FF, exactly the overhead.
std::optional<HexProblemKind> Decode(std::string_view line, std::vector<BYTE>& bytes) {
    if (line.empty() || line[0] != ':') {
        return HexProblemKind::NoRecordMark;
    }
    const std::string_view digits = line.substr(1);
    if (digits.size() % 2 != 0) {
        return HexProblemKind::NotHexadecimal;
    }
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = HexValue(digits[i]);
        const int low = HexValue(digits[i + 1]);
        if (high < 0 || low < 0) {
            return HexProblemKind::NotHexadecimal;
        }
        bytes.push_back(static_cast<BYTE>(high << 4 | low));
    }
    if (bytes.size() < kRecordOverhead) {
        return HexProblemKind::TooShort;
    }
    return std::nullopt;
}

// The bytes of one data record, absolute, the last included.
struct DataRange {
    DWORD first = 0;
    DWORD last = 0;
    // The 1-based file line, for problem reports.
    int line = 0;
};

// The segments of the data records, split at every address jump that follows data, with the
// records of each.
class SegmentBuilder {
  public:
    // Counts closed segments only; the open one is not counted, so TakeLine's jump limit counts
    // the segments that jumps have already ended.
    int Closed() const { return static_cast<int>(m_Segments.size()); }
    DWORD Base() const { return m_Base; }

    // Closes the open segment, if there is one, and sets the base for later records: a value of
    // 0x1000 gives base 0x10000. A jump with no data since the last one closes nothing, so
    // back-to-back jumps make no empty segment.
    void Jump(WORD value) {
        Close();
        m_Base = static_cast<DWORD>(value) << kSegmentShift;
    }

    // A record with no data adds no range. The first record after a jump, or at the start, opens a
    // segment and a new m_Ranges entry, so no entry is empty. end follows the latest record, not
    // the highest address; FindSegmentFaults reports the files where the two differ.
    void Add(const HexRecord& record) {
        if (record.Count() == 0) {
            return;
        }
        const DataRange range{record.Start(), record.Start() + record.Count() - 1, record.line};
        if (!m_Open) {
            m_Current = {range.first, 0, 0};
            m_Ranges.emplace_back();
            m_Open = true;
        }
        m_Current.end = range.last;
        m_Ranges.back().push_back(range);
        for (BYTE b : record.Data()) {
            // Wraps at 16 bits: a sum of 0xFFFF plus a byte of 0x02 gives 0x0001.
            m_Current.sum = static_cast<WORD>(m_Current.sum + b);
        }
    }

    // Moves the segments out but leaves m_Ranges in place, so Read can still call Ranges() after
    // Finish.
    std::vector<HexSegment> Finish() {
        Close();
        return std::move(m_Segments);
    }

    // The records of each segment, in the file's order.
    const std::vector<std::vector<DataRange>>& Ranges() const { return m_Ranges; }

  private:
    void Close() {
        if (m_Open) {
            m_Segments.push_back(m_Current);
            m_Open = false;
        }
    }

    std::vector<HexSegment> m_Segments;
    std::vector<std::vector<DataRange>> m_Ranges;
    HexSegment m_Current;
    DWORD m_Base = 0;
    bool m_Open = false;
};

// The sort is stable, so records at the same address keep the file's order.
std::vector<DataRange> ByAddress(std::vector<DataRange> ranges) {
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const DataRange& a, const DataRange& b) { return a.first < b.first; });
    return ranges;
}

// Addresses that two records of the file hold; the later line is named.
void FindOverlaps(const std::vector<DataRange>& sorted, std::vector<HexProblem>& problems) {
    for (std::size_t i = 1, reach = 0; i < sorted.size(); ++i) {
        if (sorted[i].first <= sorted[reach].last) {
            problems.push_back({HexProblemKind::Overlap, std::max(sorted[i].line, sorted[reach].line)});
        }
        if (sorted[i].last > sorted[reach].last) {
            reach = i;
        }
    }
}

// The controller checks a segment from its first record's address to its last record's end: a record
// below the first, one above the last or a hole in between would never match the sum.
void FindSegmentFaults(const std::vector<DataRange>& ranges, std::vector<HexProblem>& problems) {
    const std::vector<DataRange> sorted = ByAddress(ranges);
    const auto highest = std::max_element(
        sorted.begin(), sorted.end(), [](const DataRange& a, const DataRange& b) { return a.last < b.last; });
    // The lowest-address record must be the segment's first in the file, and the one reaching
    // highest must be its last.
    const bool lowestFirst = sorted.front().line == ranges.front().line;
    const bool highestLast = highest->last == ranges.back().last;
    if (!lowestFirst) {
        problems.push_back({HexProblemKind::OutOfOrder, sorted.front().line});
    }
    // The last record is not reported a second time when the first check already named it as the
    // lowest.
    if (!highestLast && (lowestFirst || ranges.back().line != sorted.front().line)) {
        problems.push_back({HexProblemKind::OutOfOrder, ranges.back().line});
    }
    // Gaps are looked for only when both ends are in place.
    if (!lowestFirst || !highestLast) {
        return;
    }
    for (std::size_t i = 1, reach = 0; i < sorted.size(); ++i) {
        // [0x00,0x0F] followed by [0x20,0x2F] leaves 0x10..0x1F empty, so the second line is
        // reported. Touching records such as [0x00,0x0F] and [0x10,0x1F] pass.
        if (sorted[i].first > sorted[reach].last + 1) {
            problems.push_back({HexProblemKind::Gap, sorted[i].line});
        }
        if (sorted[i].last > sorted[reach].last) {
            reach = i;
        }
    }
}

// Order and gap checks run per segment. Overlaps are checked across all segments, because
// addresses are absolute. The stable sort by line keeps problems on the same line in the order
// they were found.
std::vector<HexProblem> CoverageProblems(const std::vector<std::vector<DataRange>>& segments) {
    std::vector<HexProblem> problems;
    std::vector<DataRange> all;
    for (const auto& ranges : segments) {
        all.insert(all.end(), ranges.begin(), ranges.end());
        FindSegmentFaults(ranges, problems);
    }
    FindOverlaps(ByAddress(all), problems);
    std::stable_sort(problems.begin(), problems.end(),
                     [](const HexProblem& a, const HexProblem& b) { return a.line < b.line; });
    return problems;
}

class Reader {
  public:
    // "\r\n" counts as one line end, and a lone '\r' or '\n' as one each. m_Line numbers the lines
    // from 1.
    IntelHexRead Read(std::string_view text) {
        std::size_t pos = 0;
        while (pos < text.size()) {
            ++m_Line;
            const std::size_t end = text.find_first_of("\r\n", pos);
            if (end == std::string_view::npos) {
                TakeLastLine(text.substr(pos));
                break;
            }
            const std::string_view line = text.substr(pos, end - pos);
            pos = end + 1;
            if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') {
                ++pos;
            }
            TakeLine(line);
        }
        m_Read.segments = m_Segments.Finish();
        // Coverage is judged only when the read is still Ok after every line.
        if (m_Read.Ok()) {
            m_Read.problems = CoverageProblems(m_Segments.Ranges());
        }
        if (!m_Ended) {
            Problem(HexProblemKind::MissingEnd, 0);
        }
        if (m_Read.segments.empty()) {
            Problem(HexProblemKind::NoData, 0);
        }
        // The count is one more than the records plus the segments: 8990 records and 10 segments
        // need 9001 telegrams, over the 9000 slots.
        const std::size_t telegrams = 1 + m_Read.records.size() + m_Read.segments.size();
        if (telegrams > static_cast<std::size_t>(kQueueSlots)) {
            Problem(HexProblemKind::TooManyTelegrams, 0);
        }
        // A failed read keeps only its problems.
        if (!m_Read.Ok()) {
            m_Read.records.clear();
            m_Read.segments.clear();
        }
        return std::move(m_Read);
    }

  private:
    void Problem(HexProblemKind kind, int line) { m_Read.problems.push_back({kind, line}); }

    // Text after the last carriage return: nothing, or the end record, which is then not sent.
    void TakeLastLine(std::string_view line) {
        if (line.size() > static_cast<std::size_t>(kHexMaxLineLength)) {
            Problem(HexProblemKind::LineTooLong, m_Line);
        } else if (m_Ended) {
            Problem(HexProblemKind::AfterEnd, m_Line);
        } else if (!IsEndRecord(line)) {
            Problem(HexProblemKind::UnclosedLastLine, m_Line);
        } else {
            m_Ended = true;
        }
    }

    void TakeLine(std::string_view line) {
        if (line.size() > static_cast<std::size_t>(kHexMaxLineLength)) {
            Problem(HexProblemKind::LineTooLong, m_Line);
            return;
        }
        // After the end record, only blank lines may follow.
        if (m_Ended) {
            if (!line.empty()) {
                Problem(HexProblemKind::AfterEnd, m_Line);
            }
            return;
        }
        if (line.empty()) {
            Problem(HexProblemKind::BlankLine, m_Line);
            return;
        }
        // The record takes the base in force at its own line, so a later jump does not move it.
        HexRecord record{m_Line, {}, m_Segments.Base()};
        if (const auto problem = Decode(line, record.bytes)) {
            Problem(*problem, m_Line);
            return;
        }
        // Jump records are checked against the jump limit and for their exact 14 digits before the
        // general count check.
        if (record.Type() == kHexSegmentAddress) {
            if (m_Segments.Closed() >= kHexMaxSegmentsClosed) {
                Problem(HexProblemKind::TooManyJumps, m_Line);
                return;
            }
            if (line.size() - 1 != kJumpLineDigits) {
                Problem(HexProblemKind::JumpFormat, m_Line);
                return;
            }
        }
        // The first byte gives the data count: a record of 16 data bytes must decode to 21 bytes,
        // which is 42 digits.
        if (record.bytes.size() != record.Count() + kRecordOverhead) {
            Problem(HexProblemKind::CountMismatch, m_Line);
            return;
        }
        // All bytes, checksum included, must come to zero under ByteSum.
        if (ByteSum(record.bytes.data(), record.bytes.size()) != 0) {
            Problem(HexProblemKind::BadChecksum, m_Line);
            return;
        }
        if (const auto problem = TypeProblem(record)) {
            Problem(*problem, m_Line);
            return;
        }
        if (record.Type() == kHexSegmentAddress) {
            // bytes[4] and bytes[5] are the first two data bytes, which hold the segment value,
            // high byte first. Start records are kept but add no segment data.
            m_Segments.Jump(static_cast<WORD>(record.bytes[4] << 8 | record.bytes[5]));
        } else if (record.Type() == kHexData) {
            m_Segments.Add(record);
        } else if (record.Type() == kHexEndOfFile) {
            m_Ended = true;
        }
        m_Read.records.push_back(std::move(record));
    }

    // Types the controller cannot take, and end or start records whose length is not their own.
    static std::optional<HexProblemKind> TypeProblem(const HexRecord& record) {
        // An end record must carry no data, and a start record must carry exactly four bytes.
        if (record.Type() > kHexStartSegment) {
            return HexProblemKind::RecordType;
        }
        if ((record.Type() == kHexEndOfFile && record.Count() != 0) ||
            (record.Type() == kHexStartSegment && record.Count() != kStartSegmentCount)) {
            return HexProblemKind::RecordLength;
        }
        return std::nullopt;
    }

    IntelHexRead m_Read;
    SegmentBuilder m_Segments;
    int m_Line = 0;
    bool m_Ended = false;
};

// Gives the message text for DescribeHexProblem; a kind not handled in the switch gives an empty
// text.
const char* ProblemText(HexProblemKind kind) {
    switch (kind) {
    case HexProblemKind::LineTooLong:
        return "the line is longer than 44 characters (every line must end with a line end)";
    case HexProblemKind::NoRecordMark:
        return "the line does not begin with ':'";
    case HexProblemKind::NotHexadecimal:
        return "the line does not hold an even number of hexadecimal digits";
    case HexProblemKind::TooShort:
        return "the line is too short for a record";
    case HexProblemKind::CountMismatch:
        return "the byte count does not match the data of the line";
    case HexProblemKind::BadChecksum:
        return "the checksum of the line is wrong";
    case HexProblemKind::JumpFormat:
        return "the address jump record has a wrong format";
    case HexProblemKind::TooManyJumps:
        return "too many address jumps";
    case HexProblemKind::UnclosedLastLine:
        return "the last line has no line end and is not the end record :00000001FF (the file is cut off)";
    case HexProblemKind::AfterEnd:
        return "text after the end record";
    case HexProblemKind::MissingEnd:
        return "the end record :00000001FF is missing (the file is cut off)";
    case HexProblemKind::TooManyTelegrams:
        return "the file needs more telegrams than the link can queue";
    case HexProblemKind::RecordType:
        return "the record type cannot be programmed (only 00, 01, 02 and 03 are allowed)";
    case HexProblemKind::RecordLength:
        return "the record has the wrong length for its type";
    case HexProblemKind::NoData:
        return "the file holds no data to program";
    case HexProblemKind::OutsideMemory:
        return "the data lie outside the memory areas of the MOR";
    case HexProblemKind::BlankLine:
        return "the line is blank (only the end record may be followed by blank lines)";
    case HexProblemKind::Overlap:
        return "the data repeat addresses that an earlier line already holds";
    case HexProblemKind::Gap:
        return "the data leave a gap before this line's address (the MOR checks every byte of a segment)";
    case HexProblemKind::OutOfOrder:
        return "the data are out of address order (a segment must begin with its lowest address and end "
               "with its highest)";
    }
    return "";
}

} // namespace

IntelHexRead ReadIntelHex(std::string_view text) {
    // A new Reader for each call, so no state carries over between texts.
    return Reader().Read(text);
}

// Each data record with data must lie wholly inside one area, whose end is exclusive. With an area
// [0x8000,0x10000), a 16-byte record at 0xFFF8 ends at 0x10007 and is reported at its line. Other
// record types are skipped.
std::vector<HexProblem> CheckHexAreas(const IntelHexRead& file, std::span<const FlashArea> areas) {
    std::vector<HexProblem> problems;
    for (const HexRecord& record : file.records) {
        if (record.Type() != kHexData || record.Count() == 0) {
            continue;
        }
        const DWORD first = record.Start();
        const DWORD last = first + record.Count() - 1;
        const bool inside = std::any_of(areas.begin(), areas.end(), [&](const FlashArea& area) {
            return area.start <= first && last < area.end;
        });
        if (!inside) {
            problems.push_back({HexProblemKind::OutsideMemory, record.line});
        }
    }
    return problems;
}

std::string DescribeHexProblem(const HexProblem& problem) {
    std::string text = problem.line > 0 ? "Line " + std::to_string(problem.line) + ": " : std::string();
    return text + ProblemText(problem.kind) + ".";
}

// Writes count, address high and low bytes, type, data, then a checksum that brings the sum to
// zero, all in uppercase digits. Type 1 at address 0 with no data has a byte sum of 1 and checksum
// 0xFF, which gives ":00000001FF" and the line end.
std::string HexRecordLine(BYTE type, WORD address, std::span<const BYTE> data) {
    std::vector<BYTE> bytes{static_cast<BYTE>(data.size()), static_cast<BYTE>(address >> 8),
                            static_cast<BYTE>(address), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes.push_back(static_cast<BYTE>(-ByteSum(bytes.data(), bytes.size())));
    std::string line(1, ':');
    for (BYTE b : bytes) {
        line += kDigits[b >> 4];
        line += kDigits[b & 0x0F];
    }
    return line + kHexLineEnd;
}

std::string HexSegmentLine(DWORD address) {
    // For address 0x23456: 0x2345 masked to 0x2000, written as ":020000022000DC", which reads back
    // as base 0x20000.
    const DWORD segment = (address >> kSegmentShift) & kPageSegmentMask;
    const BYTE value[] = {static_cast<BYTE>(segment >> 8), static_cast<BYTE>(segment)};
    return HexRecordLine(kHexSegmentAddress, 0, value);
}
