/*
 * Runs one MOR controller on the line as a loop: wait for its address byte, run the start-up
 * handshake, then serve telegrams until the session ends or a new address arrives. Every received
 * byte is echoed unless the line is dead or the NoEcho fault is set. During a download, the
 * cut-echo and garbled-echo faults alter the echo of transfer and start-routine telegrams. Answer
 * checks the checksum, applies the Refuse fault and passes the telegram to AnswerMorRequest. It
 * keeps the further frames of a multi-frame answer and releases one per tester present, each after
 * the latency plus any lateness fault.
 */
#include "MorController.h"

#include "FlashService.h"
#include "MorServices.h"
#include "Profile.h"
#include "Session.h"

namespace sim {

namespace {
constexpr auto kIdlePoll = std::chrono::milliseconds(250);
constexpr std::size_t kAlwaysEchoed = 2; // format byte and service id
// XOR with this bit turns a garbled echo of 0x12 into 0x13.
constexpr std::uint8_t kGarbledBit = 0x01;

enum class EchoFault { None, Cut, Garbled };
} // namespace

MorController::MorController(PtyLine& line, ControllerState& state, std::uint8_t address,
                             std::chrono::milliseconds latency)
    : line_(line), state_(state), address_(address), latency_(latency) {}

void MorController::Run() {
    // Holds an address arrival still to be answered with a handshake; Session can return one, so
    // an address sent during a session goes straight to a new handshake without AwaitAddress.
    std::optional<TimePoint> wakeUp;
    while (!line_.Stopping()) {
        if (!wakeUp) {
            wakeUp = AwaitAddress();
            continue;
        }
        const TimePoint arrival = *wakeUp;
        wakeUp.reset();
        if (Handshake(arrival)) {
            wakeUp = Session();
        }
    }
}

void MorController::OnByte(std::uint8_t byte) {
    if (!state_.LineDead() &&
        !state_.With([](ControllerData& d) { return d.faults.Has(FaultKind::NoEcho); })) {
        line_.Echo(byte);
    }
}

// Faults on the echo of a download's record and segment-check telegrams: cut-echo drops it from
// byte N on, garbled-echo flips the lowest bit of byte N.
void MorController::OnTelegramByte(const Bytes& soFar) {
    // at is the index of the newest byte. The format byte and service id are always echoed
    // unchanged, and the service is readable only once index 1 has arrived.
    const std::size_t at = soFar.size() - 1;
    const EchoFault fault = at < kAlwaysEchoed ? EchoFault::None : state_.With([&](ControllerData& d) {
        const std::uint8_t service = soFar[1];
        if (!d.flash.downloading || (service != flash::kTransferData && service != flash::kStartRoutine)) {
            return EchoFault::None;
        }
        const auto cut = d.faults.Find(FaultKind::CutEcho);
        const auto garbled = d.faults.Find(FaultKind::GarbledEcho);
        // Cut wins over garbled: with a cut argument of 5, bytes 0 to 4 are echoed and every later
        // byte is dropped.
        if (cut && at >= static_cast<std::size_t>(cut->arg.value_or(0))) {
            return EchoFault::Cut;
        }
        return garbled && at == static_cast<std::size_t>(garbled->arg.value_or(0)) ? EchoFault::Garbled
                                                                                   : EchoFault::None;
    });
    if (fault != EchoFault::Cut) {
        OnByte(fault == EchoFault::Garbled ? soFar.back() ^ kGarbledBit : soFar.back());
    }
}

std::optional<MorController::TimePoint> MorController::AwaitAddress() {
    // A short poll lets the loop in Run see Stopping while the line is silent.
    const auto byte = line_.ReadByte(PtyLine::Clock::now() + kIdlePoll);
    if (!byte) {
        return std::nullopt;
    }
    // Every byte is echoed, including ones not addressed to this controller; only the own address,
    // while the controller is responsive, starts a handshake.
    OnByte(*byte);
    if (*byte != address_ || state_.Unresponsive()) {
        return std::nullopt;
    }
    return line_.LastArrival();
}

bool MorController::Handshake(TimePoint addressArrival) {
    const auto peer =
        RunHandshake(line_, state_, addressArrival, address_, [this](std::uint8_t b) { OnByte(b); });
    if (!peer) {
        return false;
    }
    // Frames left over from an earlier session are dropped, and write mode is closed, so every
    // session starts with block writes refused until parameter mode opens them.
    handshake_ = *peer;
    pendingFrames_.clear();
    state_.With([](ControllerData& d) { return d.writeOpen = false; });
    state_.CountHandshake();
    return true;
}

std::optional<MorController::TimePoint> MorController::Session() {
    // Telegram lengths come from MorTelegramLength, each byte is echoed through OnTelegramByte,
    // and the inter-byte timeout follows the strict or patient options of the last handshake.
    const TelegramShape shape{MorTelegramLength, address_, [this](const Bytes& t) { OnTelegramByte(t); },
                              handshake_.InterByteTimeout()};
    // Reset before serving; Answer sets it when the answer ends the session, such as a stop.
    sessionEnds_ = false;
    return ServeSession(line_, state_, shape, sessionEnds_,
                        [this](const Bytes& telegram, TimePoint received) { Answer(telegram, received); });
}

void MorController::Answer(const Bytes& telegram, TimePoint received) {
    const std::uint8_t service = telegram[MorServiceOffset(telegram)];
    // The telegram is recorded even with a bad checksum, but a bad checksum gets no answer.
    state_.Record({telegram, service});
    if (!ChecksumOk(telegram)) {
        return;
    }
    const auto [frame, faults] = state_.With([&](ControllerData& d) {
        // A refused service also drops any frames still queued from a multi-frame answer.
        if (d.faults.AppliesTo(FaultKind::Refuse, service)) {
            pendingFrames_.clear();
            return std::pair(MorNegativeAnswer(service), d.faults);
        }
        // While frames are queued, tester present is answered with the next frame instead of its
        // own positive answer: a 100-byte block read goes out as three frames, the first at once
        // and the others on the next two tester presents.
        if (service == mor::kTesterPresent && !pendingFrames_.empty()) {
            Bytes next = std::move(pendingFrames_.front());
            pendingFrames_.pop_front();
            return std::pair(next, d.faults);
        }
        MorAnswer answer = AnswerMorRequest(d, telegram);
        // All frames but the first are queued; an answer without frames empties the queue.
        pendingFrames_.assign(answer.frames.begin() + (answer.frames.empty() ? 0 : 1), answer.frames.end());
        sessionEnds_ = answer.endsSession;
        // The faults are copied out with the frame, so the send below uses the fault set as it was
        // when the answer was built.
        return std::pair(answer.frames.empty() ? Bytes{} : answer.frames.front(), d.faults);
    });
    if (frame.empty()) {
        return;
    }
    const Bytes sent = DistortAnswer(faults, service, frame, MorServiceOffset(frame));
    // Short-circuit order: the answer is sent only when the release wait and the sleep to received
    // time plus latency plus lateness both succeed, and it is counted only after a complete send.
    if (AwaitRelease(line_, state_, service) && line_.SleepUntil(received + latency_ + LateBy(faults)) &&
        line_.Send(sent)) {
        state_.CountAnswer();
    }
}

} // namespace sim
