/*
 * Scrambles bytes in place by adding one constant and unscrambles them by subtracting it; byte
 * wrap-around makes the two exact inverses.
 */
#include "Scrambler.h"

BYTE g_ScrambleConstant = kDefaultScrambleConstant;

int ScrambleBuffer(BYTE* buffer, int length) {
    for (int i = 0; i < length; ++i) {
        // 0xC0 plus 0x5A wraps to 0x1A.
        buffer[i] = static_cast<BYTE>(buffer[i] + g_ScrambleConstant);
    }
    return length;
}

int UnscrambleBuffer(BYTE* buffer, int length) {
    return UnscrambleBuffer(buffer, length, g_ScrambleConstant);
}

int UnscrambleBuffer(BYTE* buffer, int length, BYTE constant) {
    for (int i = 0; i < length; ++i) {
        buffer[i] = static_cast<BYTE>(buffer[i] - constant);
    }
    return length;
}
