/*
 * Decodes the raw error-memory answers of the two controller families into plain records, then
 * turns those records into display texts and text ids. For MOR, DecodeMorErrorLog picks the record
 * size from the received length and walks the records after a 3-byte header, and DecodeMorRecord
 * scales each record. FormatMorEntry, MorPageTitle and the text-id helpers then read a single
 * entry. For KELM, DecodeKelmErrorBlock gathers the data bytes of the answer frames into one image
 * and cuts it into 18 kinds of 4 six-byte records. KindHasEntries, KelmPageTitle and KelmRows then
 * read one kind's records together with the kKelmKinds table.
 */
#include "ErrorMemoryPayloads.h"

#include "Globals.h"
#include "TextServer.h"

#include <algorithm>
#include <charconv>

namespace {

// Dividing a tick count by this gives hours, so 300 ticks make 25.0 hours.
constexpr double kHoursPerTick = 12.0; // occurrences count 1/12 hour
// A speed byte of 101 becomes 101 / 2 = 50.5 km/h.
constexpr double kSpeedUnits = 2.0;    // 0.5 km/h
// A battery byte of 100 becomes 100 / 8 = 12.5 V.
constexpr double kBatteryUnits = 8.0;  // 1/8 V
constexpr double kMphPerKmh = 0.621371192237334;

// MOR error names: 11706 + code up to 20, 11761 for 21, 11741 + code from 22.
constexpr int kLastLowCode = 20;
// Traced through MorErrorNameId: code 5 gives 11706 + 5 = 11711, code 21 gives 11761, and code 30
// gives 11741 + 30 = 11771.
constexpr int kCode21 = 21;
constexpr UINT kLowNameBase = 11706;
constexpr UINT kCode21Name = 11761;
constexpr UINT kHighNameBase = 11741;
// MorErrorName gives code 0 and codes above this the generic "Error <code>" text instead of a text
// id.
constexpr int kLastNamedCode = 59;

constexpr UINT kTextStatic = 10637;
constexpr UINT kTextSporadicPage = 10636;
constexpr UINT kTextSporadicReport = 10376;
// This table is indexed by status >> 6, which for a BYTE is always 0 to 3, so the four entries
// cover every status.
constexpr UINT kFaultKindTexts[] = {10638, 10639, 10643, 10644}; // by status bits 7-6
constexpr int kFaultKindShift = 6;
constexpr UINT kFirstInputText = 10364;

// Byte positions in a record.
constexpr int kCode = 0, kStatus = 1, kCount = 2, kFirst = 3, kBending = 6, kSpeed = 7, kSteering = 8,
              kTarget = 9, kPressure = 10, kGradient = 11, kInputs = 12;
// Position 13 is shared by both layouts. Long records put the battery there, the backward counter
// at 14 and a 24-bit last occurrence at 15 to 17. Short records end with the backward counter at
// 13.
constexpr int kLongBattery = 13, kLongBackward = 14, kLongLast = 15, kShortBackward = 13;

// Reads three bytes big-endian, so 0x00 0x01 0x2C gives 300.
double Unsigned24(const BYTE* bytes) {
    return static_cast<double>(bytes[0] << 16 | bytes[1] << 8 | bytes[2]);
}

// Reinterprets the byte as two's complement, so 0xF6 gives -10.
float Signed8(BYTE byte) {
    return static_cast<float>(static_cast<signed char>(byte));
}

// Always takes an 18-byte array. A short record arrives in the first 14 bytes with the rest
// zeroed, and shortForm decides which tail positions are read. For short records the battery
// voltage and last occurrence therefore stay 0.
ErrorMemoryEntry DecodeMorRecord(const std::array<BYTE, kMorLongRecordSize>& r, bool shortForm) {
    ErrorMemoryEntry e;
    e.code = r[kCode];
    e.status = r[kStatus];
    e.count = r[kCount];
    e.firstOccurrence = static_cast<float>(Unsigned24(&r[kFirst]) / kHoursPerTick);
    e.bendingAngle = Signed8(r[kBending]);
    e.speed = static_cast<float>(r[kSpeed] / kSpeedUnits);
    e.steeringAngle = Signed8(r[kSteering]);
    e.pressureTarget = r[kTarget];
    e.pressure = r[kPressure];
    e.gradient = r[kGradient];
    e.inputs = r[kInputs];
    if (shortForm) {
        e.backwardCounter = r[kShortBackward];
    } else {
        e.batteryVoltage = static_cast<float>(r[kLongBattery] / kBatteryUnits);
        e.backwardCounter = r[kLongBackward];
        e.lastOccurrence = static_cast<float>(Unsigned24(&r[kLongLast]) / kHoursPerTick);
    }
    return e;
}

std::string Text(UINT id) {
    return g_pTextServer->LoadText(id);
}

// KELM kinds: title 13199 + kind, sub-error texts from a base, formats of the two data words.
enum class KelmFormat { Empty, Raw, A, B };
struct KelmKind {
    UINT base; // 0: none
    KelmFormat data1;
    KelmFormat data2;
};
using enum KelmFormat;
// Indexed by kind - 1, with one entry per KELM kind. A base of 0 means the kind has no sub-error
// texts, and data1 and data2 choose how FormatKelmWord shows the two words.
constexpr KelmKind kKelmKinds[kKelmErrorKinds] = {
    {13225, Raw, Raw}, {0, Empty, Empty}, {13227, Raw, A},   {13231, A, B}, {13233, Raw, Raw},
    {13237, Raw, Raw}, {13239, Raw, Raw}, {13240, Raw, Raw}, {13241, A, B}, {13245, A, B},
    {13248, A, B},     {13254, A, B},     {13252, A, B},     {13257, A, B}, {13260, A, B},
    {13261, A, B},     {13262, A, B},     {0, Empty, Empty},
};
constexpr UINT kKelmTitleBase = 13199;
constexpr UINT kNoText = 65535;
constexpr BYTE kSubErrorMask = 0x0F;
constexpr BYTE kKelmMarkStar = 0x80;
constexpr BYTE kKelmMarkHash = 0x10;
// Each answer frame is 11 bytes, with the service byte at 3 and five data bytes from 5. The 87
// frames span 957 bytes of the 1044-byte buffer and yield 435 data bytes, which covers the 18 × 4
// × 6 = 432 record bytes.
constexpr int kKelmFrameSize = 11;
constexpr int kKelmFrameService = 3;
constexpr int kKelmFrameData = 5;
constexpr int kKelmDataPerFrame = 5;
constexpr int kKelmRecordFrames = 87;
constexpr BYTE kKelmNegativeAnswer = 0x7F;
constexpr int kRawWidth = 5;
constexpr int kDecimalWidth = 3;
constexpr double kOffsetA = 1000.0;
constexpr double kScale = 10.0;

// Pads on the left only; longer text comes back unchanged.
std::string PadLeft(std::string text, std::size_t width) {
    if (text.size() < width) {
        text.insert(0, width - text.size(), ' ');
    }
    return text;
}

// std::to_chars with one fixed decimal rounds the value, and the result is right-aligned to at
// least three characters.
std::string OneDecimal(double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1).ptr;
    return PadLeft(std::string(buffer, end), kDecimalWidth);
}

// Raw prints the unsigned word right-aligned to five places, so 7 gives "    7". A and B read the
// word as signed. A maps 1250 to (1250 - 1000) / 10 = 25.0 and keeps 0 as 0.0. B maps 0xFFDD (-35)
// to -3.5. Empty yields an empty string.
std::string FormatKelmWord(KelmFormat format, WORD word) {
    const auto w = static_cast<short>(word);
    switch (format) {
    case Raw:
        return PadLeft(std::to_string(word), kRawWidth);
    case A:
        return OneDecimal(w == 0 ? 0.0 : (w - kOffsetA) / kScale);
    case B:
        return OneDecimal(w / kScale);
    case Empty:
        break;
    }
    return {};
}

// kind is 1-based. The low nibble n selects base + n - 1, wrapped at 256: n = 1 gives base, n = 3
// gives base + 2, and n = 0 gives base + 255. Kinds whose base is 0 return kNoText.
UINT KelmSubErrorTextId(int kind, BYTE status) {
    const UINT base = kKelmKinds[kind - 1].base;
    if (base == 0) {
        return kNoText;
    }
    const int n = status & kSubErrorMask;
    return base + static_cast<UINT>((n + 255) % 256); // (n - 1) modulo 256
}

} // namespace

// With 3 frames, a 40-byte answer (18 × 2 + 4) selects 18-byte records, while 39 or 41 bytes
// select 14.
int MorRecordSize(int receivedLength, int frameCount) {
    return receivedLength == kMorLongRecordSize * (frameCount - 1) + 4 ? kMorLongRecordSize
                                                                       : kMorShortRecordSize;
}

// Records are taken only while a whole record fits and fewer than kMaxErrorEntries have been
// counted. With 40 bytes and size 18, records at offsets 3 and 21 are read, and the one at 39
// would run past the end, so the loop stops there. The zero-code entry is pushed without
// incrementing count.
MorErrorLog DecodeMorErrorLog(std::span<const BYTE> received, int frameCount) {
    const int length = static_cast<int>(received.size());
    const int size = MorRecordSize(length, frameCount);
    MorErrorLog log;
    log.shortForm = size == kMorShortRecordSize;
    for (int offset = kMorLogHeaderSize; offset + size <= length && log.count < kMaxErrorEntries;
         offset += size) {
        std::array<BYTE, kMorLongRecordSize> record{};
        std::copy_n(received.begin() + offset, size, record.begin());
        if (record[kCode] == 0) {
            log.entries.push_back(ErrorMemoryEntry{});
            break;
        }
        log.entries.push_back(DecodeMorRecord(record, log.shortForm));
        ++log.count;
    }
    return log;
}

// Expects a code from 1 to 59, which MorErrorName checks before calling.
UINT MorErrorNameId(int code) {
    if (code <= kLastLowCode) {
        return kLowNameBase + static_cast<UINT>(code);
    }
    if (code == kCode21) {
        return kCode21Name;
    }
    return kHighNameBase + static_cast<UINT>(code);
}

std::string MorErrorName(int code) {
    if (code < 1 || code > kLastNamedCode) {
        return "Error " + std::to_string(code);
    }
    return Text(MorErrorNameId(code));
}

// Without bit 5, the static text serves both page and report; only the sporadic text differs
// between them.
UINT MorSporadicTextId(BYTE status, bool report) {
    if ((status & kStatusSporadic) == 0) {
        return kTextStatic;
    }
    return report ? kTextSporadicReport : kTextSporadicPage;
}

UINT MorFaultKindTextId(BYTE status) {
    return kFaultKindTexts[status >> kFaultKindShift];
}

// Bit 0 maps to kFirstInputText and bit 6 to kFirstInputText + 6.
UINT MorInputTextId(int bit) {
    return kFirstInputText + static_cast<UINT>(bit);
}

// Formats with six fixed decimals, then keeps two characters after the point, so 2.999999 shows as
// "2.99" and -0.5 as "-0.50".
std::string FormatCut(double value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6).ptr;
    const std::string text(buffer, end);
    return text.substr(0, text.find('.') + 3);
}

MorEntryTexts FormatMorEntry(const ErrorMemoryEntry& e) {
    MorEntryTexts t;
    t.name = MorErrorName(e.code);
    t.firstOccurrence = FormatCut(e.firstOccurrence);
    t.lastOccurrence = FormatCut(e.lastOccurrence);
    t.count = std::to_string(e.count);
    t.backwardCounter = std::to_string(e.backwardCounter);
    t.bendingAngle = FormatCut(e.bendingAngle);
    t.steeringAngle = FormatCut(e.steeringAngle);
    t.gradient = FormatCut(e.gradient);
    t.batteryVoltage = FormatCut(e.batteryVoltage);
    t.speedKmh = FormatCut(e.speed);
    t.speedMph = FormatCut(e.speed * kMphPerKmh);
    t.pressureTarget = FormatCut(e.pressureTarget);
    t.pressure = FormatCut(e.pressure);
    return t;
}

// Status 0x18 with code 7 gives "* # 7 " followed by the error name.
std::string MorPageTitle(const ErrorMemoryEntry& entry) {
    std::string title;
    if (entry.status & kStatusAfterFiltering) {
        title += "* ";
    }
    if (entry.status & kStatusFunctionActive) {
        title += "# ";
    }
    return title + std::to_string(entry.code) + " " + MorErrorName(entry.code);
}

// received is copied into a zeroed 1044-byte buffer, so a short answer decodes as zeros past its
// end. The first loop gathers the data bytes of all frames into one image. The second cuts that
// image into records of counter, status and two big-endian words. A negative answer in any frame
// sets refused, but decoding still runs to the end.
KelmErrorBlock DecodeKelmErrorBlock(std::span<const BYTE> received) {
    std::array<BYTE, kKelmErrorBufferSize> buffer{};
    std::copy_n(received.begin(), std::min<std::size_t>(received.size(), buffer.size()), buffer.begin());
    std::vector<BYTE> image;
    KelmErrorBlock block;
    for (int frame = 0; frame < kKelmRecordFrames; ++frame) {
        const BYTE* f = &buffer[static_cast<std::size_t>(frame * kKelmFrameSize)];
        block.refused = block.refused || f[kKelmFrameService] == kKelmNegativeAnswer;
        image.insert(image.end(), f + kKelmFrameData, f + kKelmFrameData + kKelmDataPerFrame);
    }
    for (int kind = 0; kind < kKelmErrorKinds; ++kind) {
        for (int r = 0; r < kKelmRecordsPerKind; ++r) {
            const BYTE* b =
                &image[static_cast<std::size_t>((kind * kKelmRecordsPerKind + r) * kKelmRecordSize)];
            block.records[kind][r] = {b[0], b[1], static_cast<WORD>(b[2] << 8 | b[3]),
                                      static_cast<WORD>(b[4] << 8 | b[5])};
        }
    }
    return block;
}

// A kind counts as present when any of its four records has a non-zero status.
bool KindHasEntries(const KelmKindRecords& records) {
    return std::any_of(records.begin(), records.end(),
                       [](const KelmErrorRecord& r) { return r.status != 0; });
}

// Only record 0's status sets the marks. Kind 3 takes its title from text 13202.
std::string KelmPageTitle(const KelmKindRecords& records, int kind) {
    std::string title;
    if (records[0].status & kKelmMarkStar) {
        title += "* ";
    }
    if (records[0].status & kKelmMarkHash) {
        title += "# ";
    }
    return title + std::to_string(kind) + " " + Text(kKelmTitleBase + static_cast<UINT>(kind));
}

// kind is 1-based. Rows keep record order and skip records with status 0, so a kind without
// entries yields no rows.
std::vector<KelmRow> KelmRows(const KelmKindRecords& records, int kind) {
    const KelmKind& k = kKelmKinds[kind - 1];
    std::vector<KelmRow> rows;
    for (const KelmErrorRecord& r : records) {
        if (r.status != 0) {
            rows.push_back({Text(KelmSubErrorTextId(kind, r.status)), std::to_string(r.counter),
                            FormatKelmWord(k.data1, r.data1), FormatKelmWord(k.data2, r.data2)});
        }
    }
    return rows;
}
