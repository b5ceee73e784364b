#pragma once
// The error memories of both controller families as the link collects them, decoded into plain
// data, and the texts their pages and reports show.
#include "WinTypes.h"

#include <array>
#include <span>
#include <string>
#include <vector>

inline constexpr int kMaxErrorEntries = 30;
inline constexpr int kMorLogHeaderSize = 3;
inline constexpr int kMorLongRecordSize = 18;
inline constexpr int kMorShortRecordSize = 14;

// Status bits of a MOR record.
inline constexpr BYTE kStatusTestReached = 0x01;
inline constexpr BYTE kStatusBeforeFiltering = 0x02;
inline constexpr BYTE kStatusCurrentCycle = 0x04;
inline constexpr BYTE kStatusAfterFiltering = 0x08; // marks the title with "* "
inline constexpr BYTE kStatusFunctionActive = 0x10; // marks the title with "# "
inline constexpr BYTE kStatusSporadic = 0x20;
inline constexpr int kInputBits = 7;

struct ErrorMemoryEntry {
    BYTE code = 0;
    BYTE status = 0;
    BYTE count = 0;
    float firstOccurrence = 0; // hours
    float bendingAngle = 0;    // degrees
    float speed = 0;           // km/h
    float steeringAngle = 0;   // degrees
    float pressureTarget = 0;  // bar
    float pressure = 0;        // bar
    float gradient = 0;        // degrees/s
    BYTE inputs = 0;
    float batteryVoltage = 0; // volts; long form only
    BYTE backwardCounter = 0;
    float lastOccurrence = 0; // hours; long form only
};

// entries[0..count) are the logged errors; a log ended by a zero-code record keeps that record
// as entries[count].
struct MorErrorLog {
    bool shortForm = false;
    int count = 0;
    std::vector<ErrorMemoryEntry> entries;
};

// 18 when the received length is 18 x (frames - 1) + 4, else 14.
int MorRecordSize(int receivedLength, int frameCount);
MorErrorLog DecodeMorErrorLog(std::span<const BYTE> received, int frameCount);

// Text ids of a MOR entry; the name's id only for the named codes 1 to 59.
UINT MorErrorNameId(int code);
// The name of an error code; a code without a name of its own is "Error <code>".
std::string MorErrorName(int code);
// Status bit 5: sporadic or static; the page and the report name "sporadic" by different ids.
UINT MorSporadicTextId(BYTE status, bool report);
// Status bits 6-7: short circuit to GND or VCC, plausibility error 1 or 2.
UINT MorFaultKindTextId(BYTE status);
UINT MorInputTextId(int bit);

// The values of a MOR entry as its pages and the error file show them.
struct MorEntryTexts {
    std::string name;
    std::string firstOccurrence;
    std::string lastOccurrence;
    std::string count;
    std::string backwardCounter;
    std::string bendingAngle;
    std::string steeringAngle;
    std::string gradient;
    std::string batteryVoltage;
    std::string speedKmh;
    std::string speedMph;
    std::string pressureTarget;
    std::string pressure;
};

// "%f" cut after the second decimal, without rounding: 12.345678 gives "12.34".
std::string FormatCut(double value);
MorEntryTexts FormatMorEntry(const ErrorMemoryEntry& entry);
// "* " (status bit 3), "# " (bit 4), the code and the error name.
std::string MorPageTitle(const ErrorMemoryEntry& entry);

// KELM: 18 error kinds of 4 records each.
inline constexpr int kKelmErrorKinds = 18;
inline constexpr int kKelmRecordsPerKind = 4;
inline constexpr int kKelmRecordSize = 6;
inline constexpr int kKelmErrorBufferSize = 1044;

struct KelmErrorRecord {
    BYTE counter = 0;
    BYTE status = 0; // 0: empty; low nibble: sub-error; bits 4 and 7 mark the title
    WORD data1 = 0;
    WORD data2 = 0;
};

using KelmKindRecords = std::array<KelmErrorRecord, kKelmRecordsPerKind>;
using KelmErrorTable = std::array<KelmKindRecords, kKelmErrorKinds>;

struct KelmErrorBlock {
    KelmErrorTable records{};
    bool refused = false; // a frame came back as the negative answer
};

// The collected 11-byte answer frames; the data bytes 5..9 of the frames 0..86 hold the records.
KelmErrorBlock DecodeKelmErrorBlock(std::span<const BYTE> received);

bool KindHasEntries(const KelmKindRecords& records);
// "* " (record 0 status bit 7), "# " (bit 4), the kind and its title.
std::string KelmPageTitle(const KelmKindRecords& records, int kind);

// One list row of a stored record: sub-error text, counter and the two data words.
struct KelmRow {
    std::string status;
    std::string counter;
    std::string data1;
    std::string data2;
};
std::vector<KelmRow> KelmRows(const KelmKindRecords& records, int kind);
