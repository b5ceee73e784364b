#include "FlashReadBack.h"

#include "IntelHex.h"

namespace {

constexpr int kAnswerHeader = 3; // format byte, service id, local id
constexpr int kAreaEntrySize = 8;
constexpr long kMaxDoubledTotal = 150'000;
constexpr DWORD kSegmentReach = 0x100000;
constexpr int kRecordSize = 16;
constexpr int kPageShift = 16;

DWORD Address24(const BYTE* bytes) {
    return static_cast<DWORD>(bytes[0] << 16 | bytes[1] << 8 | bytes[2]);
}

} // namespace

bool FlashMemoryMap::Valid() const {
    if (areas.empty() || total < 0 || 2 * total > kMaxDoubledTotal) {
        return false;
    }
    for (const FlashArea& area : areas) {
        if (area.end > kSegmentReach) {
            return false;
        }
    }
    return true;
}

FlashMemoryMap DecodeMemoryMap(const BYTE* answer, int length) {
    FlashMemoryMap map;
    // The last byte is the checksum (or the filler after the last frame).
    for (int at = kAnswerHeader; at + kAreaEntrySize < length && map.areas.size() < kFlashMaxAreas;
         at += kAreaEntrySize) {
        const FlashArea area{Address24(answer + at), Address24(answer + at + 3)};
        map.areas.push_back(area);
        map.total += static_cast<long>(area.end) - static_cast<long>(area.start);
    }
    return map;
}

CFlashReadBack::CFlashReadBack(std::vector<FlashArea> areas) : m_Areas(std::move(areas)) {}

void CFlashReadBack::AppendRecord(const BYTE* data) {
    const DWORD address = NextAddress();
    // Data beyond the current 64 KiB page needs its segment first.
    if (address >> kPageShift != m_Page) {
        m_Page = address >> kPageShift;
        m_Text += HexSegmentLine(address);
    }
    m_Text += HexRecordLine(kHexData, static_cast<WORD>(address), std::span(data, kRecordSize));
    m_Offset += kRecordSize;
}

bool CFlashReadBack::TakeAnswer(const BYTE* answer, int length) {
    if (m_Done || length < kAnswerHeader + kFlashReadCount) {
        return false;
    }
    AppendRecord(answer + kAnswerHeader);
    AppendRecord(answer + kAnswerHeader + kRecordSize);
    if (NextAddress() < m_Areas[m_Area].end) {
        return true;
    }
    if (m_Area + 1 < m_Areas.size()) {
        ++m_Area;
        m_Offset = 0;
        m_Page = NextAddress() >> kPageShift;
        m_Text += HexSegmentLine(NextAddress());
    } else {
        m_Text += kHexEndRecord;
        m_Done = true;
    }
    return true;
}
