#include "FlashReadBack.h"

#include "IntelHex.h"

#include <algorithm>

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

// The address ranges of a read-back file: one per area, split where an area crosses a 64 KiB page.
int FileSegments(const std::vector<FlashArea>& areas) {
    int segments = 0;
    for (const FlashArea& area : areas) {
        segments += 1 + static_cast<int>(((area.end - 1) >> kPageShift) - (area.start >> kPageShift));
    }
    return segments;
}

} // namespace

bool FlashMemoryMap::Valid() const {
    if (areas.empty() || total < 0 || 2 * total > kMaxDoubledTotal) {
        return false;
    }
    for (const FlashArea& area : areas) {
        if (area.start >= area.end || area.end > kSegmentReach) {
            return false;
        }
    }
    return FileSegments(areas) <= kHexMaxSegmentsClosed + 1;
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

// The bytes of the record that lie within the area; a record is split where a 64 KiB page begins,
// whose segment comes first.
void CFlashReadBack::AppendRecord(const BYTE* data) {
    const DWORD first = NextAddress();
    const DWORD last = std::min(first + kRecordSize, m_Areas[m_Area].end);
    for (DWORD at = first; at < last;) {
        if (at >> kPageShift != m_Page) {
            m_Page = at >> kPageShift;
            m_Text += HexSegmentLine(at);
        }
        const DWORD upTo = std::min(last, (m_Page + 1) << kPageShift);
        m_Text += HexRecordLine(kHexData, static_cast<WORD>(at), std::span(data + (at - first), upTo - at));
        at = upTo;
    }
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
