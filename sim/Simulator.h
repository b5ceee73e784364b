// The controller simulator for tests: a MOR or KELM controller on a fresh pseudo-terminal,
// served by a thread of its own until Stop or destruction.
#pragma once

#include "ControllerState.h"
#include "Faults.h"
#include "Frames.h"
#include "Profile.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sim {

enum class Family { Mor, Kelm };

struct SimOptions {
    Family family = Family::Mor;
    int baud = profile::kDefaultBaud;
    bool fast = false;                           // send without pacing
    int latencyMs = profile::kDefaultLatencyMs;  // the controller's answer delay
    std::uint8_t address = profile::kMorAddress; // MOR address
    std::string linkPath;                        // symbolic link to the slave, when not empty
    std::string logPath;                         // byte log, when not empty
    std::string dataFile;                        // starting blocks and image; empty: the built-in data file
    std::vector<Fault> faults;
    HandshakeOptions handshake; // key bytes, sync delay, strict or patient timing
};

// The data file that comes with the simulator.
std::string DefaultDataFile();

class Simulator;

struct StartResult {
    std::unique_ptr<Simulator> simulator; // null on failure
    std::string error;
};

class Simulator {
  public:
    static StartResult Start(const SimOptions& options);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Ends the controller's thread and closes the line; also done by the destructor.
    void Stop();

    // Path of the pseudo-terminal's slave side: the port the tester opens.
    const std::string& SlavePath() const;

    // MOR current values: the data bytes after the local id (19 bytes).
    void SetCurrentValues(const Bytes& values);
    void SetErrorActive(bool active);
    void SetOperatingTime(std::uint32_t twelfthsOfHour);
    void SetVersionText(const std::string& text); // MOR application or KELM version text
    void SetBootBlockMode(bool bootBlock);        // MOR: only the boot block runs
    void SetHardwareDescription(const std::string& text);
    void SetBlock(std::uint16_t number, const Bytes& bytes);
    std::optional<Bytes> Block(std::uint16_t number) const;
    // The KELM image must hold 130 bytes; false otherwise.
    bool SetKelmImage(const Bytes& image);
    Bytes KelmImage() const;
    void SetOfflineValues(const std::array<std::int16_t, 8>& values);
    // MOR program flash: its areas (start, first address after), each byte holding its pattern.
    void SetFlashAreas(const FlashBounds& bounds);
    std::vector<FlashArea> FlashAreas() const;
    // The outputs switched through the IO-control service; the KELM inputs it reports.
    OutputsState Outputs() const;
    void SetKelmInputs(std::uint8_t inputs);
    // Error memories: MOR records of 18 (long form) or 14 bytes (short form); the KELM block must
    // hold 432 bytes, false otherwise.
    void SetMorErrorRecords(const std::vector<Bytes>& records);
    std::vector<Bytes> MorErrorRecords() const;
    bool SetKelmErrorBlock(const Bytes& block);
    Bytes KelmErrorBlock() const;
    // Raw values of the angle sensors; MOR also the display mode byte of its angle answer.
    void SetAngleSensors(std::uint16_t bending, std::uint16_t steering, std::uint8_t displayMode = 0);
    // MOR misuse record of function 1 or 2: the data bytes after the local id (9 or 10 bytes).
    void SetMisuseRecord(int function, const Bytes& data);
    Bytes MisuseRecord(int function) const;

    // Used from the next start-up handshake on.
    void SetHandshake(const HandshakeOptions& handshake);

    // A fault replaces one of its kind; "drop-after" counts answers from the moment it is set.
    void SetFault(const Fault& fault);
    void ClearFault(FaultKind kind);
    void ClearFaults();

    // Every complete telegram received since the start or the last ClearReceived, in order.
    std::vector<ReceivedTelegram> ReceivedTelegrams() const;
    void ClearReceived();
    // The first telegram with this service id among them, waiting up to timeout for it.
    std::optional<ReceivedTelegram> WaitForTelegram(std::uint8_t service, std::chrono::milliseconds timeout);
    // Completed start-up handshakes since the start.
    int HandshakeCount() const;
    bool WaitForHandshakes(int count, std::chrono::milliseconds timeout);

  private:
    Simulator() = default;

    Family family_ = Family::Mor;
    std::unique_ptr<class PtyLine> line_;
    std::unique_ptr<ControllerState> state_;
    std::jthread thread_;
};

} // namespace sim
