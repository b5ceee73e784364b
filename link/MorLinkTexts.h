#pragma once
// What both MOR link threads share: the handshake bytes and the text ids they end a link with.
#include "WinTypes.h"

inline constexpr BYTE kMorSync = 0x55;
inline constexpr int kMorIdleCurrentValues = 20; // idle counter after a current-values telegram
inline constexpr int kMorIdleCounterStart = 2;

inline constexpr UINT kTextUnaskedData = 10023;
inline constexpr UINT kTextInvalidResponse = 10024;
inline constexpr UINT kTextAckTimeout = 10025;
inline constexpr UINT kTextHardwareFailed = 10026;
inline constexpr UINT kTextDeviceOff = 10027;
inline constexpr UINT kTextSwitchFailed = 10028;
inline constexpr UINT kTextWrongSync = 10029;
inline constexpr UINT kTextWrongKeyReflection = 10032;
inline constexpr UINT kTextWrongTermination = 10033;
inline constexpr UINT kTextInvalidState = 10034;
inline constexpr UINT kTextTelegramLoad = 10035;
inline constexpr UINT kTextNoTelegram = 10036;
inline constexpr UINT kTextNotAccepted = 10037;
