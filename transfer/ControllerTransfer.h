#pragma once
// Reading and writing the controller's parameters: MOR parameter blocks, a MOR block write inside
// the write mode, and the KELM parameter image. An answer is taken only when it is the positive
// answer to what was asked; a write mode that was opened is closed again whatever fails; a write
// counts only when every telegram was acknowledged. Runs on the user-interface thread, driven by
// the link's completion messages, and ends every transfer it started with exactly one result.
// A link failure ends a running transfer without a result: the message goes on to the owner window.
#include "WinTypes.h"

#include <QObject>

#include <functional>
#include <vector>

enum class TransferResult {
    Done,
    NotStarted,  // no link, or the link stayed busy
    Refused,     // the controller gave the negative answer
    WrongAnswer, // not the answer asked for (another block, a refused KELM frame, none at all)
    Unreadable,  // the answer does not unpack into the parameter set
    PackFailed,  // a block could not be packed for sending
};

inline constexpr int kKelmReadFrames = 27;  // frames of the image read
inline constexpr int kKelmImageFrames = 26; // frames of the image write, and those unpacked

// True when the collected answers hold `frames` frames of 11 bytes, each the positive answer to
// `service`.
bool AllFramesPositive(const std::vector<BYTE>& answers, BYTE service, int frames);

class ControllerTransfer {
  public:
    using Finished = std::function<void(TransferResult)>;
    using BlockRead = std::function<void(TransferResult, const std::vector<BYTE>& answer)>;
    using BlockWritten = std::function<void(int block)>;

    ControllerTransfer();
    ~ControllerTransfer();
    ControllerTransfer(const ControllerTransfer&) = delete;
    ControllerTransfer& operator=(const ControllerTransfer&) = delete;

    // The window that gets the link's failure messages.
    void SetOwner(HWND owner) { m_owner = owner; }
    bool IsRunning() const { return m_step != Step::Idle; }

    // MOR: reads one block; the answer is stored in the parameter set and handed on, from its format
    // byte. Another block's answer is asked for again, up to three times.
    void ReadBlock(WORD block, BlockRead done);
    // MOR: packs every block, then opens the write mode, writes the blocks in order (written after
    // each one the controller acknowledged) and closes the write mode, also after a failure. A block
    // that cannot be packed ends the write before anything is sent.
    void WriteBlocks(std::vector<int> blocks, BlockWritten written, Finished done);
    // KELM: reads the image and stores it only when every frame is the positive answer.
    void ReadKelmImage(Finished done);
    // KELM: writes the packed image; done only when every frame was acknowledged.
    void WriteKelmImage(const BYTE* image, int length, Finished done);
    // Stops a running transfer; no result follows.
    void Cancel();

  private:
    enum class Step {
        Idle,
        WaitingIdle,
        ReadingBlock,
        OpeningWrite,
        WritingBlock,
        ClosingWrite,
        ReadingImage,
        WritingImage
    };

    // Runs `request` once the link is idle: a look every 200 ms, a limited number of looks.
    void WhenIdle(std::function<void()> request, int look = 0);
    void Send(bool built, Step step, UINT doneMsg);
    void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnCompleted();
    void OnRefused();
    void RequestBlock();
    void OnBlockAnswer();
    void WriteNextBlock();
    void CloseWriteMode(TransferResult result);
    void OnImageAnswer();
    void Finish(TransferResult result);

    QObject m_receiver;
    HWND m_hwnd = 0;
    HWND m_owner = 0;
    Step m_step = Step::Idle;
    UINT m_awaited = 0;
    unsigned m_generation = 0;
    WORD m_block = 0;
    int m_attempts = 0;
    struct PackedBlock {
        WORD key;
        std::vector<BYTE> bytes;
    };
    // Packs blocks into m_packed; false when one of them cannot be packed.
    bool PackBlocks(const std::vector<int>& blocks);

    std::vector<PackedBlock> m_packed;
    std::size_t m_next = 0;
    TransferResult m_closing = TransferResult::Done;
    std::vector<BYTE> m_image;
    BlockRead m_blockRead;
    BlockWritten m_written;
    Finished m_finished;
};
