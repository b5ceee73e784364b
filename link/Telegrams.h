#pragma once
// Request telegrams of both controller families as plain data, and the checks of the link threads'
// own idle answers.
#include "IntelHex.h"
#include "WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Telegram = std::vector<BYTE>;

// What one service puts into the link's queue.
struct TransferRequest {
    std::vector<Telegram> telegrams;
    bool collect = true;
    bool multiFrame = false;
    int expectedFrames = 0;
    bool resetFrameCount = false;
    bool fullEcho = true;   // false: the line may lose part of the echo (flash download)
    bool keepsIdle = false; // the flash builders leave the idle flag as it is
};

inline constexpr int kMaxPieceBytes = 40;
inline constexpr BYTE kLengthFieldMask = 0x3F;
inline constexpr BYTE kPositiveAnswerOffset = 0x40;
inline constexpr BYTE kNegativeAnswerId = 0x7F;
inline constexpr BYTE kMorLocalIdAnswerId = 0x61;
inline constexpr std::size_t kKelmFrameSize = 11;

BYTE ByteSum(const BYTE* bytes, std::size_t count);
// The given bytes followed by their checksum.
Telegram WithChecksum(std::vector<BYTE> bytes);

// MOR
Telegram MorTesterPresent();      // 01 3E 3F
Telegram MorCurrentValuesQuery(); // 03 21 01 01 26
TransferRequest MakeReadCurrentValues();
TransferRequest MakeReadAngleData();
TransferRequest MakeReadVersion();
TransferRequest MakeReadErrorMemory();
TransferRequest MakeReadMemoryStructure();
TransferRequest MakeReadMemory(DWORD address, BYTE count);
TransferRequest MakeReadMisuseData1();
TransferRequest MakeReadMisuseData2();
TransferRequest MakeReadHardwareDescription();
TransferRequest MakeClearErrorMemory();
TransferRequest MakeClearMisuseData();
TransferRequest MakeIoControl(const BYTE* data, int len);
TransferRequest MakeReadParameterBlock(WORD block, int expectedLen);
TransferRequest MakeWriteParameterBlock(WORD block, const BYTE* data, int len);
TransferRequest MakeParameterModeRequest(BYTE mode);
TransferRequest MakeStopCommunication();
TransferRequest MakeRequestTransferExit();
// 01 34 35, one 36 telegram per record, then one 31 telegram (routine 0x80: start, end, byte sum) per
// segment.
TransferRequest MakeFlashDownload(const IntelHexRead& file);

// KELM
Telegram KelmTesterPresent(); // 87 1C F1 3E FF FF FF FF FF FF CC
TransferRequest MakeReadKelmParameters();
TransferRequest MakeWriteKelmParameters(const BYTE* image, int len);
TransferRequest MakeKelmIoControl(const BYTE* data, UINT len);
TransferRequest MakeReadKelmErrorMemory();
TransferRequest MakeClearKelmErrorMemory();
TransferRequest MakeReadKelmAngles();
TransferRequest MakeReadKelmVersion();
TransferRequest MakeKelmStopCommunication();

// Where one whole MOR answer (length and checksum right) starts in what arrived for a telegram of n
// bytes whose echo the line may have cut or garbled: after an echo of full length, else after the
// longest part of the echo that came; nothing when no whole answer follows it.
std::optional<std::size_t> AnswerAfterCutEcho(const BYTE* sent, std::size_t n,
                                              const std::vector<BYTE>& received);

// Result of an idle-answer check: 1 right, 0 incomplete, -1 wrong; text says why when wrong.
struct IdleAnswerCheck {
    int result = 0;
    std::string text;
};

IdleAnswerCheck CheckMorAckAnswer(const BYTE* sent, const BYTE* received, BYTE count);

// Takes the controller's error flag and operating time out of a current-values answer.
struct CurrentValuesAnswer {
    IdleAnswerCheck check;
    bool hasValues = false;
    bool controllerError = false;
    std::uint32_t operatingSeconds = 0;
};
// idleCounter below 20 means the last idle telegram was a tester present.
CurrentValuesAnswer CheckMorCurrentValuesAnswer(const BYTE* sent, const BYTE* received, BYTE count,
                                                int idleCounter);

IdleAnswerCheck CheckKelmTpAnswer(const BYTE* received, BYTE count);
