#pragma once
// Intel HEX text as the flash download takes it and as the flash read-back writes it: records of
// upper-case hexadecimal pairs, each closed by a carriage return, a line feed or both, the record
// types 00 data, 01 end of file, 02 extended segment address and 03 start segment address (which
// the controller takes without effect).
#include "WinTypes.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr BYTE kHexData = 0x00;
inline constexpr BYTE kHexEndOfFile = 0x01;
inline constexpr BYTE kHexSegmentAddress = 0x02;
inline constexpr BYTE kHexStartSegment = 0x03;
inline constexpr int kHexMaxLineLength = 44; // characters of a line, ':' included
inline constexpr int kHexMaxSegmentsClosed = 5;
inline constexpr char kHexEndRecord[] = ":00000001FF";
inline constexpr char kHexLineEnd[] = "\r\n";

// One record as it goes to the controller: count, address high and low, type, data, checksum.
struct HexRecord {
    int line = 0; // 1-based line of the text
    std::vector<BYTE> bytes;
    DWORD base = 0; // segment value x 16 of the extended segment address in effect

    BYTE Count() const { return bytes[0]; }
    WORD Address() const { return static_cast<WORD>(bytes[1] << 8 | bytes[2]); }
    BYTE Type() const { return bytes[3]; }
    std::span<const BYTE> Data() const { return std::span(bytes).subspan(4, Count()); }
    // The first byte's address in the controller's memory.
    DWORD Start() const { return base + Address(); }
};

// A memory area of the controller.
struct FlashArea {
    DWORD start = 0;
    DWORD end = 0; // first address after the area
};

// The data records between two extended segment address records; addresses are absolute, the end
// inclusive, the sum the 16-bit sum of the data bytes. The controller sums its memory from start to
// end, so a file is refused unless each segment's records hold every byte of that range exactly once,
// the first record its lowest address and the last its highest.
struct HexSegment {
    DWORD start = 0;
    DWORD end = 0;
    WORD sum = 0;
};

enum class HexProblemKind {
    LineTooLong,      // more than 44 characters
    NoRecordMark,     // the line does not begin with ':'
    NotHexadecimal,   // a character that is no hexadecimal digit, or an odd number of them
    TooShort,         // fewer than the five bytes of a record
    CountMismatch,    // the count byte disagrees with the data that follows
    BadChecksum,      // the record's bytes do not sum to zero
    JumpFormat,       // an extended segment address record of other than 14 characters
    TooManyJumps,     // an address jump after five closed segments
    UnclosedLastLine, // text after the last line end that is not the end record
    AfterEnd,         // a record after the end record
    MissingEnd,       // no end record: the file is cut short
    TooManyTelegrams, // the download would not fit the link's queue
    RecordType,       // a record type the controller cannot take (04 and above)
    RecordLength,     // an end record or start address record of the wrong length
    NoData,           // not one data byte: the download would only erase the controller
    OutsideMemory,    // a data record that does not lie within one memory area of the controller
    BlankLine,        // an empty line before the end record
    Overlap,          // data for addresses that an earlier record already holds
    Gap,              // addresses inside a segment that no record holds
    OutOfOrder,       // a segment's data do not begin with its lowest address or end with its highest
};

struct HexProblem {
    HexProblemKind kind;
    int line = 0; // 0: the file as a whole
};

struct IntelHexRead {
    std::vector<HexRecord> records; // every record that goes to the controller, in order
    std::vector<HexSegment> segments;
    std::vector<HexProblem> problems;

    bool Ok() const { return problems.empty(); }
};

// Reads a download text. The end record may stand last without a line end; it is then not sent.
// Blank lines after the end record are skipped. A text with problems yields no records or segments.
IntelHexRead ReadIntelHex(std::string_view text);

// The data records of a read file that do not lie within one of the controller's memory areas.
std::vector<HexProblem> CheckHexAreas(const IntelHexRead& file, std::span<const FlashArea> areas);

// What is wrong, for a person: "Line 7: the checksum is wrong." and the like.
std::string DescribeHexProblem(const HexProblem& problem);

// One record with its checksum, closed by CR LF.
std::string HexRecordLine(BYTE type, WORD address, std::span<const BYTE> data);
// The extended segment address record for the 64 KiB page of an address (segment = page x 0x1000).
std::string HexSegmentLine(DWORD address);
