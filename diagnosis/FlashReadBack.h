#pragma once
// The flash read-back as plain data: the memory areas that the controller names, and the Intel HEX
// text built from its memory answers, 32 bytes (two records) at a time.
#include "IntelHex.h"
#include "WinTypes.h"

#include <string>
#include <vector>

inline constexpr int kFlashMaxAreas = 5;
inline constexpr BYTE kFlashReadCount = 32;

struct FlashMemoryMap {
    std::vector<FlashArea> areas;
    long total = 0; // the sum of end - start over the areas

    // At least one area, twice the total within 0 to 150,000 bytes, every area not empty and below
    // 1 MiB, where extended segment addresses reach, and no more address ranges (areas, split at
    // 64 KiB pages) than a download file may hold.
    bool Valid() const;
    // One step per read of 32 bytes.
    int ProgressRange() const { return static_cast<int>(total / kFlashReadCount); }
};

// answer: the collected memory-structure answer (format byte, service id, local id, then 8-byte
// entries: start and end address, 24 bits each, high byte first, and two further bytes), length its
// bytes; at most five entries are taken.
FlashMemoryMap DecodeMemoryMap(const BYTE* answer, int length);

class CFlashReadBack {
  public:
    // areas: those of a valid memory map.
    explicit CFlashReadBack(std::vector<FlashArea> areas);

    // Where the next read of 32 bytes begins.
    DWORD NextAddress() const { return m_Areas[m_Area].start + m_Offset; }
    // Appends the two data records of a memory answer (format byte, service id, local id, 32 data
    // bytes, checksum), without the bytes past the area's end, and moves on to the next area. False,
    // nothing appended, when the answer carries fewer than 32 data bytes.
    bool TakeAnswer(const BYTE* answer, int length);
    bool Done() const { return m_Done; }
    // The file's text; complete once done.
    const std::string& Text() const { return m_Text; }

  private:
    void AppendRecord(const BYTE* data);

    std::vector<FlashArea> m_Areas;
    std::size_t m_Area = 0;
    DWORD m_Offset = 0;
    DWORD m_Page = 0;
    bool m_Done = false;
    std::string m_Text;
};
