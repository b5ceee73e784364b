// What the simulated controller holds and what it has received, shared between its thread and the tests.
#pragma once

#include "DataFile.h"
#include "ErrorMemory.h"
#include "Faults.h"
#include "FlashMemory.h"
#include "Frames.h"
#include "Outputs.h"
#include "Profile.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct ReceivedTelegram {
    Bytes bytes;          // as received, checksum included
    std::uint8_t service; // its service id
};

// The controller's memory and behaviour; changed only under ControllerState's lock.
struct ControllerData {
    ControllerMemory memory;
    Bytes currentValues;    // MOR local id 1: the data bytes after the local id
    std::string morVersion; // application version text
    bool bootBlock = false; // MOR runs only its boot block
    std::string hardware;   // MOR hardware description
    std::string kelmVersion;
    std::array<std::int16_t, 8> offlineValues{};
    bool writeOpen = false; // MOR parameter write mode (0xA2 0) is on
    FlashMemory flash;      // MOR program flash
    OutputsState outputs;
    std::uint16_t bendingRaw = 455; // angle sensors' raw values (2.5 V)
    std::uint16_t steeringRaw = 455;
    std::uint8_t angleDisplayMode = 0; // MOR: 1 = bending values in digits
    // MOR misuse records 1 and 2: the data bytes after the local id (sim/README.md).
    std::array<Bytes, 2> misuse{Bytes{0x00, 0x00, 0x0C, 0x00, 0x01, 0x00, 0x00, 0x01, 0x05},
                                Bytes{0x00, 0x00, 0x18, 0x00, 0x00, 0x30, 0x00, 0x03, 0x10, 0xFB}};
    FaultSet faults;
    int answeredSinceDropArmed = 0;
    HandshakeOptions handshake;
    ErrorMemory errors = DefaultErrorMemory();
};

ControllerData DefaultControllerData(ControllerMemory memory);

class ControllerState {
  public:
    explicit ControllerState(ControllerData data) : data_(std::move(data)) {}

    // Runs f on the data under the lock and returns its result.
    template <typename F> auto With(F&& f) {
        std::lock_guard lock(mutex_);
        return f(data_);
    }

    // Nothing on the line, not even the echo: the "off" fault, or "drop-after" once its count of
    // answers is reached.
    bool LineDead();
    // The controller neither starts up nor answers: the line is dead or the "silent" fault is set.
    bool Unresponsive();
    void CountAnswer();

    void Record(ReceivedTelegram telegram);
    void CountHandshake();
    std::vector<ReceivedTelegram> Received() const;
    void ClearReceived();
    std::optional<ReceivedTelegram> WaitForTelegram(const std::function<bool(const ReceivedTelegram&)>& match,
                                                    std::chrono::milliseconds timeout);
    bool WaitForHandshakes(int count, std::chrono::milliseconds timeout);
    int Handshakes() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    ControllerData data_;
    std::vector<ReceivedTelegram> received_;
    int handshakes_ = 0;
};

} // namespace sim
