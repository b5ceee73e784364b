/*
 * Sends the 5-baud address byte by the port's strategy; the bit time sits in an atomic so a test
 * can shorten it while a line thread sends.
 */
#include "SlowInit.h"

#include "Tick.h"

#include <atomic>

namespace {

constexpr int kFrameBits = 10; // start bit, 8 data bits, stop bit

std::atomic<long long> g_BitTimeUs{kSlowInitBitTime.count()};

bool SendByBreak(SerialPort& port, BYTE value, std::deque<BYTE>& echo) {
    const auto bit = SlowInitBitTime();
    const auto start = SerialPort::Clock::now();
    for (int i = 0; i < kFrameBits; ++i) {
        // Bit 0 is the start bit (low), bits 1 to 8 carry value LSB first, bit 9 is the stop bit
        // (high); break on holds the line low.
        const bool high = i == kFrameBits - 1 || (i > 0 && ((value >> (i - 1)) & 1) != 0);
        if (!port.SetBreak(!high)) {
            // Releasing the break leaves the line idle after a failed frame.
            port.SetBreak(false);
            return false;
        }
        // Deadlines count from start, so the time spent in SetBreak does not accumulate over the
        // ten bits.
        SleepUntil(start + bit * (i + 1));
    }
    port.FlushInput();
    echo.push_back(value);
    return true;
}

} // namespace

void SetSlowInitBitTime(std::chrono::microseconds bitTime) {
    g_BitTimeUs = bitTime.count();
}

std::chrono::microseconds SlowInitBitTime() {
    return std::chrono::microseconds{g_BitTimeUs.load()};
}

SlowInitStrategy ChooseSlowInitStrategy(SerialPort& port) {
    if (port.IsPseudoTerminal()) {
        return SlowInitStrategy::PlainByte;
    }
    return port.SetCustomBaud(kSlowInitBaud) ? SlowInitStrategy::Uart : SlowInitStrategy::Break;
}

bool SendSlowInitByte(SerialPort& port, SlowInitStrategy strategy, BYTE value, std::deque<BYTE>& echo) {
    switch (strategy) {
    case SlowInitStrategy::Uart:
        return port.Write(&value, 1);
    case SlowInitStrategy::Break:
        return SendByBreak(port, value, echo);
    case SlowInitStrategy::PlainByte:
        SleepUntil(SerialPort::Clock::now() + SlowInitBitTime() * kFrameBits);
        return port.Write(&value, 1);
    }
    return false;
}
