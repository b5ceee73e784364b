/*
 * Starts and controls a simulated controller for tests. Start validates the options, loads the
 * data file, opens the pseudo-terminal line, builds the shared ControllerState, applies the
 * initial faults, and launches the MOR or KELM controller on a jthread that holds references to
 * the line and the state. The setters and getters run inside ControllerState::With, so the test
 * thread can call them while the controller thread serves. Stop requests a stop on the line, joins
 * the thread and only then releases the line, so the controller thread is never left with a
 * dangling line reference.
 */
#include "Simulator.h"

#include "KelmController.h"
#include "MorController.h"
#include "Profile.h"
#include "PtyLine.h"

#include <algorithm>

namespace sim {

std::string DefaultDataFile() {
    // The path comes from the KELMSIM_DATA_FILE macro, turned into a string.
    return KELMSIM_DATA_FILE;
}

StartResult Simulator::Start(const SimOptions& options) {
    // Checked here as well, since SimOptions filled in code never pass through the command-line
    // parser.
    if (options.latencyMs < 0) {
        return {nullptr, "the latency must not be negative"};
    }
    // An empty dataFile means the built-in file.
    const auto data = LoadDataFile(options.dataFile.empty() ? DefaultDataFile() : options.dataFile);
    if (!data.ok) {
        return {nullptr, data.error};
    }
    std::string error;
    // Only baud, pacing, link and log reach the line; the other options go to the state or the
    // controller.
    auto line = PtyLine::Open({options.baud, options.fast, options.linkPath, options.logPath}, error);
    if (!line) {
        return {nullptr, error};
    }
    // The constructor is private, so make_unique cannot be used.
    std::unique_ptr<Simulator> simulator(new Simulator());
    simulator->family_ = options.family;
    simulator->line_ = std::move(line);
    simulator->state_ = std::make_unique<ControllerState>(DefaultControllerData(data.memory));
    // Faults go in before the thread starts, so the first handshake already sees them.
    for (const Fault& fault : options.faults) {
        simulator->SetFault(fault);
    }
    const auto latency = std::chrono::milliseconds(options.latencyMs);
    // The thread keeps plain references; both objects outlive it, because Stop joins the thread
    // before it releases the line, and state_ lives until the Simulator is destroyed.
    PtyLine& l = *simulator->line_;
    ControllerState& s = *simulator->state_;
    if (options.family == Family::Mor) {
        simulator->thread_ = std::jthread([&l, &s, latency, address = options.address, patient = options.patient] {
            MorController(l, s, address, latency, patient).Run();
        });
    } else {
        simulator->thread_ = std::jthread(
            [&l, &s, latency, patient = options.patient] { KelmController(l, s, latency, patient).Run(); });
    }
    return {std::move(simulator), {}};
}

Simulator::~Simulator() {
    // Joins the thread before the members are freed.
    Stop();
}

void Simulator::Stop() {
    // Stop can be called twice: the second call finds the line null and the thread not joinable.
    if (line_) {
        line_->RequestStop();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    line_.reset();
}

const std::string& Simulator::SlavePath() const {
    // Static, so the reference stays valid after Stop has released the line.
    static const std::string kNone;
    return line_ ? line_->SlavePath() : kNone;
}

void Simulator::SetCurrentValues(const Bytes& values) {
    state_->With([&](ControllerData& d) { d.currentValues = values; });
}

void Simulator::SetErrorActive(bool active) {
    state_->With([&](ControllerData& d) {
        // at() throws std::out_of_range when currentValues is too short, e.g. after
        // SetCurrentValues was given fewer bytes than the flag's index.
        std::uint8_t& flags = d.currentValues.at(profile::kErrorFlagIndex);
        flags = active ? (flags | profile::kErrorFlagBit) : (flags & ~profile::kErrorFlagBit);
    });
}

void Simulator::SetOperatingTime(std::uint32_t twelfthsOfHour) {
    state_->With([&](ControllerData& d) {
        for (std::size_t i = 0; i < profile::kOperatingTimeSize; ++i) {
            // Big-endian, e.g. with a size of 4, the value 1000 (0x3E8) is stored as 00 00 03 E8;
            // higher bits beyond the size are dropped.
            const std::size_t shift = 8 * (profile::kOperatingTimeSize - 1 - i); // high byte first
            d.currentValues.at(profile::kOperatingTimeIndex + i) =
                static_cast<std::uint8_t>(twelfthsOfHour >> shift);
        }
    });
}

void Simulator::SetVersionText(const std::string& text) {
    // The family set at Start decides which version text is replaced.
    state_->With([&](ControllerData& d) { (family_ == Family::Mor ? d.morVersion : d.kelmVersion) = text; });
}

void Simulator::SetBootBlockMode(bool bootBlock) {
    state_->With([&](ControllerData& d) { d.bootBlock = bootBlock; });
}

void Simulator::SetHardwareDescription(const std::string& text) {
    state_->With([&](ControllerData& d) { d.hardware = text; });
}

void Simulator::SetBlock(std::uint16_t number, const Bytes& bytes) {
    // Creates the block or replaces it whole.
    state_->With([&](ControllerData& d) { d.memory.blocks[number] = bytes; });
}

std::optional<Bytes> Simulator::Block(std::uint16_t number) const {
    return state_->With([&](ControllerData& d) -> std::optional<Bytes> {
        const auto it = d.memory.blocks.find(number);
        // Returns a copy, or nothing when the block is absent.
        return it == d.memory.blocks.end() ? std::nullopt : std::optional(it->second);
    });
}

bool Simulator::SetKelmImage(const Bytes& image) {
    // A wrong size leaves the stored image untouched.
    if (image.size() != profile::kKelmImageSize) {
        return false;
    }
    state_->With([&](ControllerData& d) { d.memory.kelmImage = image; });
    return true;
}

Bytes Simulator::KelmImage() const {
    return state_->With([](ControllerData& d) { return d.memory.kelmImage; });
}

OutputsState Simulator::Outputs() const {
    return state_->With([](ControllerData& d) { return d.outputs; });
}

void Simulator::SetKelmInputs(std::uint8_t inputs) {
    state_->With([&](ControllerData& d) { d.outputs.kelmInputs = inputs; });
}

void Simulator::SetOfflineValues(const std::array<std::int16_t, 8>& values) {
    state_->With([&](ControllerData& d) { d.offlineValues = values; });
}

void Simulator::SetFlashAreas(const FlashBounds& bounds) {
    state_->With([&](ControllerData& d) { d.flash.areas = MakeFlashAreas(bounds); });
}

std::vector<FlashArea> Simulator::FlashAreas() const {
    return state_->With([](ControllerData& d) { return d.flash.areas; });
}

void Simulator::SetFault(const Fault& fault) {
    state_->With([&](ControllerData& d) {
        d.faults.Set(fault);
        if (fault.kind == FaultKind::DropAfter) {
            // Restarts the count, so "drop-after" counts answers from now and not from an earlier
            // fault.
            d.answeredSinceDropArmed = 0;
        }
    });
}

void Simulator::ClearFault(FaultKind kind) {
    state_->With([&](ControllerData& d) { d.faults.Clear(kind); });
}

void Simulator::ClearFaults() {
    state_->With([](ControllerData& d) { d.faults.ClearAll(); });
}

std::vector<ReceivedTelegram> Simulator::ReceivedTelegrams() const {
    return state_->Received();
}

void Simulator::ClearReceived() {
    state_->ClearReceived();
}

std::optional<ReceivedTelegram> Simulator::WaitForTelegram(std::uint8_t service,
                                                           std::chrono::milliseconds timeout) {
    // Matches on the service id only; the first match wins.
    return state_->WaitForTelegram([service](const ReceivedTelegram& t) { return t.service == service; },
                                   timeout);
}

int Simulator::HandshakeCount() const {
    return state_->Handshakes();
}

bool Simulator::WaitForHandshakes(int count, std::chrono::milliseconds timeout) {
    return state_->WaitForHandshakes(count, timeout);
}

} // namespace sim
