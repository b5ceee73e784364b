/*
 * Runs the KELM side of one simulated line in a loop. While idle it waits for a wake-up byte, and
 * if toggled on it sends offline value lines. A wake-up leads to the handshake and then a served
 * session. Run passes each wake-up arrival time to Handshake, and a time returned by Session is
 * taken as the next wake-up without waiting again. Session hands each complete frame to Answer.
 * Answer reads and changes the shared ControllerState through With and applies the active faults
 * before sending.
 */
#include "KelmController.h"

#include "KelmServices.h"
#include "Profile.h"
#include "Session.h"

#include <algorithm>

namespace sim {

namespace {
constexpr auto kIdlePoll = std::chrono::milliseconds(250);
constexpr std::size_t kTargetByte = 1;
constexpr std::size_t kServiceByte = 3;
} // namespace

KelmController::KelmController(PtyLine& line, ControllerState& state, std::chrono::milliseconds latency)
    : line_(line), state_(state), latency_(latency) {}

void KelmController::Run() {
    std::optional<TimePoint> wakeUp;
    while (!line_.Stopping()) {
        if (!wakeUp) {
            wakeUp = AwaitWakeUp();
            continue;
        }
        const TimePoint arrival = *wakeUp;
        wakeUp.reset();
        // If the handshake fails, wakeUp stays empty and the loop goes back to waiting.
        if (Handshake(arrival)) {
            wakeUp = Session();
        }
    }
}

std::optional<KelmController::TimePoint> KelmController::AwaitWakeUp() {
    const auto now = PtyLine::Clock::now();
    // An unresponsive controller sends no lines and ignores every byte it reads.
    const bool stream = streaming_ && !state_.Unresponsive();
    if (stream && now >= nextLine_) {
        const std::string text = OfflineLine(state_.With([](ControllerData& d) { return d.offlineValues; }));
        nextLine_ = now + profile::kOfflineLinePeriod;
        line_.Send(Bytes(text.begin(), text.end()));
    }
    // While streaming, the read waits no later than the next line is due; otherwise it waits at
    // most 250 ms, so Stopping is checked again.
    const auto deadline = stream ? std::min(nextLine_, now + kIdlePoll) : now + kIdlePoll;
    const auto byte = line_.ReadByte(deadline);
    if (!byte || state_.Unresponsive()) {
        return std::nullopt;
    }
    // The toggle byte switches streaming on or off. Setting nextLine_ to now makes the first line
    // go out on the next pass.
    if (*byte == profile::kOfflineToggle) {
        streaming_ = !streaming_;
        nextLine_ = PtyLine::Clock::now();
        return std::nullopt;
    }
    if (*byte != profile::kKelmWakeUp) {
        return std::nullopt;
    }
    // A wake-up ends streaming before the handshake starts.
    streaming_ = false;
    return line_.LastArrival();
}

bool KelmController::Handshake(TimePoint wakeUpArrival) {
    // KELM has nothing to do with the key byte, so the callback is empty.
    const auto peer = RunHandshake(line_, state_, wakeUpArrival, profile::kKelmAddress, [](std::uint8_t) {});
    if (!peer) {
        return false;
    }
    handshake_ = *peer;
    state_.CountHandshake();
    return true;
}

std::optional<KelmController::TimePoint> KelmController::Session() {
    const TelegramShape shape{[](const Bytes& head) { return std::optional(KelmFrameLength(head[0])); },
                              profile::kKelmWakeUp, [](const Bytes&) {}, handshake_.InterByteTimeout()};
    sessionEnds_ = false;
    return ServeSession(line_, state_, shape, sessionEnds_,
                        [this](const Bytes& telegram, TimePoint received) { Answer(telegram, received); });
}

void KelmController::Answer(const Bytes& frame, TimePoint received) {
    const std::uint8_t service = frame[kServiceByte];
    // Every frame is recorded before it is checked, including frames that are then dropped.
    state_.Record({frame, service});
    // A frame with the wrong length, a bad checksum or another target address gets no answer at
    // all.
    if (frame.size() != profile::kKelmFrameLength || !ChecksumOk(frame) ||
        frame[kTargetByte] != profile::kKelmAddress) {
        return;
    }
    // The faults are copied together with the answer, so the distortion and delay below use the
    // fault set as it stood when the answer was built.
    const auto [answer, faults] = state_.With([&](ControllerData& d) {
        if (d.faults.AppliesTo(FaultKind::Refuse, service)) {
            return std::pair(KelmAnswer{KelmNegativeAnswer(service)}, d.faults);
        }
        return std::pair(AnswerKelmRequest(d, frame), d.faults);
    });
    sessionEnds_ = answer.endsSession;
    const Bytes sent = DistortAnswer(faults, service, answer.frame, kServiceByte);
    // The answer counts only if the hold is released, the sleep completes and the send succeeds.
    // The sleep runs until the frame's arrival time plus latency plus any late delay.
    if (AwaitRelease(line_, state_, service) && line_.SleepUntil(received + latency_ + LateBy(faults)) &&
        line_.Send(sent)) {
        state_.CountAnswer();
    }
}

} // namespace sim
