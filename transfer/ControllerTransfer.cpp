/*
 * Runs one parameter transfer at a time over the link in g_pComm, as a chain of steps each
 * advanced by the message the link posts to the registered window. Each transfer operation cancels
 * what ran before, waits for an idle link, then sends its first request. OnMessage turns answers
 * into OnCompleted or OnRefused and forwards a lost link to the owner. A block write that opened
 * the write mode closes it again before reporting, unless the link is lost, and carries the result
 * in m_closing. m_generation disarms stale idle-look timers, and Finish hands the result to
 * m_finished.
 */
#include "ControllerTransfer.h"

#include "CommunicationClass.h"
#include "DelayClock.h"
#include "Globals.h"
#include "Messages.h"
#include "ParamDatabase.h"
#include "WindowHandle.h"

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Waiting for an idle link: looks 0 to 49 with 200 ms between them, so a link still busy after 49
// timers, about 9.8 s, ends the transfer NotStarted.
constexpr auto kIdleLookPeriod = 200ms;
constexpr int kIdleLooks = 50;
constexpr int kExpectedBlockLength = 30;
constexpr std::size_t kBlockAnswerSize = 256;
constexpr int kPackedBlockSize = 2048;
constexpr BYTE kOpenWriteMode = 0;
constexpr BYTE kCloseWriteMode = 1;
constexpr BYTE kReadBlockService = 0xA0;
constexpr BYTE kReadImageService = 0x23;
constexpr BYTE kWriteImageService = 0x3D;
constexpr std::size_t kKelmServiceByte = 3;

// The collected answer; the link is idle afterwards.
std::vector<BYTE> TakeAnswer() {
    // Taken after every completion and refusal, even where the bytes go unused, because taking
    // them is what leaves the link idle for the next request.
    return g_pComm->GetReceivedData().data;
}

// A positive answer to the read of `block`: format byte, E0, the block's key.
bool NamesBlock(const std::vector<BYTE>& answer, WORD block) {
    // The key is big-endian in bytes 2 and 3: an answer {format, 0xE0, 0x00, 0x29} names block 41.
    return answer.size() > 3 && answer[1] == kReadBlockService + kPositiveAnswerOffset &&
           (answer[2] << 8 | answer[3]) == block;
}

bool AnyFrameRefused(const std::vector<BYTE>& answers) {
    for (std::size_t at = kKelmServiceByte; at < answers.size(); at += kKelmFrameSize) {
        if (answers[at] == kNegativeAnswerId) {
            return true;
        }
    }
    return false;
}

} // namespace

// Needs exactly `frames` whole frames, for example 26 frames of 11 bytes making 286 bytes, and
// every service byte must be the positive answer to `service`.
bool AllFramesPositive(const std::vector<BYTE>& answers, BYTE service, int frames) {
    if (answers.size() != static_cast<std::size_t>(frames) * kKelmFrameSize) {
        return false;
    }
    for (std::size_t at = kKelmServiceByte; at < answers.size(); at += kKelmFrameSize) {
        if (answers[at] != static_cast<BYTE>(service + kPositiveAnswerOffset)) {
            return false;
        }
    }
    return true;
}

ControllerTransfer::ControllerTransfer()
    : m_hwnd(RegisterWindow(
          &m_receiver, [this](UINT msg, WPARAM wParam, LPARAM lParam) { OnMessage(msg, wParam, lParam); })) {}

ControllerTransfer::~ControllerTransfer() {
    Cancel();
    UnregisterWindow(m_hwnd);
}

// Reports nothing, because m_finished is not called. The generation bump disarms pending idle-look
// timers, and setting m_awaited to 0 makes a late completion message be ignored.
void ControllerTransfer::Cancel() {
    if (m_step != Step::Idle && g_pComm) {
        g_pComm->CancelTransfer();
    }
    ++m_generation;
    m_step = Step::Idle;
    m_awaited = 0;
}

void ControllerTransfer::WhenIdle(std::function<void()> request, int look) {
    m_step = Step::WaitingIdle;
    if (!g_pComm || !g_pComm->IsConnected()) {
        Finish(TransferResult::NotStarted);
        return;
    }
    if (g_pComm->IsIdle()) {
        request();
        return;
    }
    if (look + 1 >= kIdleLooks) {
        Finish(TransferResult::NotStarted);
        return;
    }
    // The timer carries the generation at the time it was scheduled; a Cancel or Finish before it
    // fires bumps m_generation, and the look is dropped.
    SingleShot(&m_receiver, kIdleLookPeriod, [this, request, look, generation = m_generation] {
        if (generation == m_generation) {
            WhenIdle(request, look + 1);
        }
    });
}

// A request that cannot start ends the transfer; one after the write mode was opened still closes it.
void ControllerTransfer::Send(bool built, Step step, UINT doneMsg) {
    // A close that cannot start reports m_closing unless that is Done. So a refused block whose
    // close cannot start ends Refused, and a close after every block was written ends NotStarted.
    m_step = step;
    m_awaited = doneMsg;
    if (built && g_pComm->StartTransfer(m_hwnd, doneMsg)) {
        return;
    }
    m_awaited = 0;
    g_pComm->CancelTransfer();
    if (step == Step::OpeningWrite || step == Step::WritingBlock) {
        CloseWriteMode(TransferResult::NotStarted);
    } else {
        Finish(step == Step::ClosingWrite && m_closing != TransferResult::Done ? m_closing
                                                                               : TransferResult::NotStarted);
    }
}

// A lost link or error ends the transfer with no result; the message goes to the owner instead.
// Other completions count only when they are the one awaited, so stale ones after a Cancel are
// ignored.
void ControllerTransfer::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_LINK_TERMINATED || msg == WM_LINK_ERROR) {
        Cancel();
        if (m_owner != 0) {
            PostMessage(m_owner, msg, wParam, lParam);
        }
        return;
    }
    if (msg == WM_SERVICE_NOT_SUPPORTED) {
        OnRefused();
        return;
    }
    if (msg == m_awaited && m_awaited != 0) {
        m_awaited = 0;
        OnCompleted();
    }
}

// Opening and closing answers are taken only to free the link. A block write with an empty answer
// closes the mode as WrongAnswer; otherwise the block's key goes to m_written before the next
// block.
void ControllerTransfer::OnCompleted() {
    switch (m_step) {
    case Step::ReadingBlock:
        return OnBlockAnswer();
    case Step::OpeningWrite:
        TakeAnswer();
        return WriteNextBlock();
    case Step::WritingBlock:
        if (TakeAnswer().empty()) {
            return CloseWriteMode(TransferResult::WrongAnswer);
        }
        m_written(m_packed[m_next].key);
        ++m_next;
        return WriteNextBlock();
    case Step::ClosingWrite:
        TakeAnswer();
        return Finish(m_closing);
    case Step::ReadingImage:
    case Step::WritingImage:
        return OnImageAnswer();
    default:
        return;
    }
}

// A refused close reports Refused only if everything before it went well; otherwise it reports the
// earlier result. In a refused open the close is also refused, and m_closing, Refused, is what is
// reported.
void ControllerTransfer::OnRefused() {
    if (m_awaited == 0) {
        return;
    }
    m_awaited = 0;
    TakeAnswer();
    switch (m_step) {
    case Step::OpeningWrite:
    case Step::WritingBlock:
        return CloseWriteMode(TransferResult::Refused);
    case Step::ClosingWrite:
        return Finish(m_closing == TransferResult::Done ? TransferResult::Refused : m_closing);
    default:
        return Finish(TransferResult::Refused);
    }
}

// m_finished wraps m_blockRead with no bytes, so ends that go through Finish (not started, wrong
// answer, unreadable) reach the same callback.
void ControllerTransfer::ReadBlock(WORD block, BlockRead done) {
    Cancel();
    m_blockRead = std::move(done);
    m_finished = [this](TransferResult result) { m_blockRead(result, {}); };
    m_block = block;
    m_attempts = 0;
    WhenIdle([this] { RequestBlock(); });
}

void ControllerTransfer::RequestBlock() {
    ++m_attempts;
    Send(g_pComm->BuildReadParameterBlock(m_block, kExpectedBlockLength), Step::ReadingBlock,
         WM_PARAM_BLOCK_RECEIVED);
}

// m_attempts counts requests made, so an answer naming another block is retried until kMaxAttempts
// requests have gone out.
void ControllerTransfer::OnBlockAnswer() {
    std::vector<BYTE> answer = TakeAnswer();
    if (!NamesBlock(answer, m_block)) {
        if (m_attempts < kMaxAttempts) {
            RequestBlock();
        } else {
            Finish(TransferResult::WrongAnswer);
        }
        return;
    }
    // The answer is padded with zeros to at least 256 bytes before unpacking, as a 34-byte answer
    // would be; a longer one is kept whole.
    answer.resize(std::max(answer.size(), kBlockAnswerSize), 0);
    if (!g_ParamDatabase.UnpackParameterBlock(answer.data(), answer[0])) {
        Finish(TransferResult::Unreadable);
        return;
    }
    // The done path skips Finish so the bytes reach the caller; m_finished is cleared so nothing
    // reports a second time.
    m_step = Step::Idle;
    m_finished = nullptr;
    m_blockRead(TransferResult::Done, answer);
}

void ControllerTransfer::WriteBlocks(std::vector<int> blocks, BlockWritten written, Finished done) {
    Cancel();
    m_packed.clear();
    m_next = 0;
    m_written = std::move(written);
    m_finished = std::move(done);
    m_closing = TransferResult::Done;
    // Blocks are packed only once the link is idle; a block that cannot be packed ends with
    // PackFailed before the write mode opens.
    WhenIdle([this, blocks = std::move(blocks)] {
        if (!PackBlocks(blocks)) {
            Finish(TransferResult::PackFailed);
            return;
        }
        Send(g_pComm->BuildParameterModeRequest(kOpenWriteMode), Step::OpeningWrite, WM_PARAM_WRITE_OPENED);
    });
}

// All or nothing: one failing block empties m_packed. Each entry takes its key from the
// description's P_Key and its bytes cut to the packed length.
bool ControllerTransfer::PackBlocks(const std::vector<int>& blocks) {
    m_packed.clear();
    for (int block : blocks) {
        DescriptionRec description;
        std::vector<BYTE> buffer(kPackedBlockSize, 0);
        int length = 0;
        if (!g_ParamDatabase.GetDescription(&description, block) ||
            !g_ParamDatabase.PackParameterBlock(&description, buffer.data(), kPackedBlockSize, &length)) {
            m_packed.clear();
            return false;
        }
        buffer.resize(length);
        m_packed.push_back({static_cast<WORD>(description.P_Key), std::move(buffer)});
    }
    return true;
}

void ControllerTransfer::WriteNextBlock() {
    if (m_next >= m_packed.size()) {
        CloseWriteMode(TransferResult::Done);
        return;
    }
    const PackedBlock& block = m_packed[m_next];
    Send(g_pComm->BuildWriteParameterBlock(block.key, block.bytes.data(),
                                           static_cast<int>(block.bytes.size())),
         Step::WritingBlock, WM_PARAM_WRITTEN);
}

void ControllerTransfer::CloseWriteMode(TransferResult result) {
    m_closing = result;
    Send(g_pComm->BuildParameterModeRequest(kCloseWriteMode), Step::ClosingWrite, WM_PARAM_WRITE_END);
}

void ControllerTransfer::ReadKelmImage(Finished done) {
    Cancel();
    m_finished = std::move(done);
    WhenIdle([this] { Send(g_pComm->BuildReadKelmParameters(), Step::ReadingImage, WM_KELM_PARAMS_READ); });
}

void ControllerTransfer::WriteKelmImage(const BYTE* image, int length, Finished done) {
    Cancel();
    m_finished = std::move(done);
    // The image is copied because the request is built only once the link is idle, which may be
    // after this call returns; a negative length copies nothing.
    m_image.assign(image, image + std::max(length, 0));
    WhenIdle([this] {
        Send(g_pComm->BuildWriteKelmParameters(m_image.data(), static_cast<int>(m_image.size())),
             Step::WritingImage, WM_PARAM_WRITTEN);
    });
}

// A KELM refusal comes as a frame of its own (0x7F at the service byte): the answers are checked
// frame by frame, and a read stores nothing unless every frame is the positive answer.
void ControllerTransfer::OnImageAnswer() {
    const bool reading = m_step == Step::ReadingImage;
    std::vector<BYTE> answers = TakeAnswer();
    if (!AllFramesPositive(answers, reading ? kReadImageService : kWriteImageService,
                           reading ? kKelmReadFrames : kKelmImageFrames)) {
        Finish(AnyFrameRefused(answers) ? TransferResult::Refused : TransferResult::WrongAnswer);
        return;
    }
    if (reading && !g_ParamDatabase.UnpackKelmParameters(answers.data(), static_cast<int>(answers.size()),
                                                         kKelmImageFrames, g_KelmVersion)) {
        Finish(TransferResult::Unreadable);
        return;
    }
    Finish(TransferResult::Done);
}

// The state goes idle and the callback is moved out before it runs, so a callback that starts
// another transfer sets its own m_finished undisturbed.
void ControllerTransfer::Finish(TransferResult result) {
    m_step = Step::Idle;
    m_awaited = 0;
    ++m_generation;
    if (m_finished) {
        const Finished done = std::move(m_finished);
        m_finished = nullptr;
        done(result);
    }
}
