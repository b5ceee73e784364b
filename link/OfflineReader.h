#pragma once
// The KELM controller's offline stream of current values: lines of eight whole numbers separated by
// blanks, each ended by a carriage return, at 9600 baud 8N1, switched on and off by the letter M.
// The reader opens the configured port itself, reads the stream on a thread of its own and keeps the
// last line's values for the dialog's timer.
#include "WinTypes.h"

#include <array>
#include <atomic>
#include <mutex>
#include <stop_token>
#include <string_view>
#include <thread>

inline constexpr int kOfflineValueCount = 8;
using OfflineValues = std::array<short, kOfflineValueCount>;

// The program-wide lock of the offline values ("KELM_OFFLINE_MUTEX").
std::mutex& OfflineValuesMutex();

// The last whole line of a block: between the carriage return before the last one (or the block's
// start) and the last one. None when there is no carriage return after the first 33 characters.
bool LastOfflineLine(const BYTE* data, int len, std::string_view& line);
// Reads the line's eight numbers into values: each run of non-blanks is one number (sign and digits,
// clamped to 16 bits). A line that is not exactly eight numbers leaves the values as they were.
void ParseOfflineLine(std::string_view line, OfflineValues& values);

class COfflineReader {
  public:
    COfflineReader();
    ~COfflineReader();
    COfflineReader(const COfflineReader&) = delete;
    COfflineReader& operator=(const COfflineReader&) = delete;

    // Starts the reader thread; TRUE when it runs.
    BOOL Start();
    // Ends the thread, which switches the stream off and closes the port, and waits for it.
    BOOL Stop();
    BOOL GetValues(short values[kOfflineValueCount]);
    void ParseBlock(const BYTE* data, int len);

    BOOL StartFailed() const { return m_StartFailed; }
    BOOL ReadFailed() const { return m_ReadFailed; }

  private:
    friend void OfflineReaderThreadProc(std::stop_token stop, COfflineReader& reader);

    OfflineValues m_Values{};
    std::atomic<BOOL> m_StartFailed{FALSE};
    std::atomic<BOOL> m_ReadFailed{FALSE};
    std::mutex* m_Lock;
    std::jthread m_Thread;
};

void OfflineReaderThreadProc(std::stop_token stop, COfflineReader& reader);
