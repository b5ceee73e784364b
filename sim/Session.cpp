/*
 * Runs the controller side of the start-up handshake and the loop that reads and answers request
 * telegrams. RunHandshake copies the faults and handshake options out of the shared
 * ControllerState once, then paces sync and key bytes on the PtyLine, checks the tester's inverted
 * key byte and sends the inverted address. ServeSession calls ReadTelegram repeatedly;
 * ReadTelegram uses the TelegramShape's length callback to decide when a telegram is complete, and
 * complete ones go to the answer callback. AwaitRelease polls the fault set while a hold fault
 * applies to a service. Every wait goes through the line, so RequestStop ends them all.
 */
#include "Session.h"

#include "ControllerState.h"
#include "Profile.h"

namespace sim {

namespace {

// Sync byte sent under a WrongSync fault that carries no argument of its own.
constexpr std::uint8_t kDefaultWrongSync = 0x54;
// Polling interval for AwaitRelease; each poll takes the state's lock through With.
constexpr auto kHoldPoll = std::chrono::milliseconds(2);

// The start-up's sync and key bytes: at the key-byte gap, or all at once for a patient controller.
bool SendSyncAndKeys(PtyLine& line, std::uint8_t sync, const HandshakeOptions& peer) {
    // One Send for all three bytes: Send still paces them at the line rate, but no key-byte gap is
    // inserted.
    if (peer.patient) {
        return line.Send({sync, peer.keyByte1, peer.keyByte2});
    }
    if (!line.Send({sync})) {
        return false;
    }
    // Each gap is counted from when the previous Send returned, not from the previous byte's
    // arrival.
    for (std::uint8_t key : {peer.keyByte1, peer.keyByte2}) {
        if (!line.SleepUntil(PtyLine::Clock::now() + profile::kKeyByteGap) || !line.Send({key})) {
            return false;
        }
    }
    return true;
}

// When the closing byte of the start-up goes out: at once for a patient controller.
PtyLine::Clock::time_point ClosingByteTime(const PtyLine& line, const HandshakeOptions& peer) {
    // Otherwise the delay is counted from LastReceived: the inverted key byte's arrival, or its
    // echo when that came later.
    return peer.patient ? PtyLine::Clock::now() : line.LastReceived() + profile::kInvertedAddressDelay;
}

} // namespace

std::optional<HandshakeOptions> RunHandshake(PtyLine& line, ControllerState& state,
                                             PtyLine::Clock::time_point arrival, std::uint8_t address,
                                             const std::function<void(std::uint8_t)>& onByte) {
    // A copy taken under the lock, so fault changes made during this handshake do not affect it.
    const auto [faults, peer] =
        state.With([](ControllerData& d) { return std::pair(d.faults, d.handshake); });
    const auto wrongSync = faults.Find(FaultKind::WrongSync);
    // A WrongSync argument is cut to its low byte, e.g. 0x1AB sends 0xAB.
    const std::uint8_t sync =
        wrongSync ? static_cast<std::uint8_t>(wrongSync->arg.value_or(kDefaultWrongSync)) : profile::kSync;
    // The sync delay runs from the arrival of the address or wake-up byte, not from now.
    if (!line.SleepUntil(arrival + peer.syncDelay) || !SendSyncAndKeys(line, sync, peer)) {
        return std::nullopt;
    }
    auto inverted = line.ReadByte(PtyLine::Clock::now() + peer.InvertedKeyTimeout());
    if (!inverted) {
        return std::nullopt;
    }
    // Flips the lowest bit before onByte and the check, so a correct reply from the tester then
    // fails the handshake.
    if (faults.Has(FaultKind::GarbledKeyByte)) {
        *inverted ^= 1;
    }
    onByte(*inverted);
    // E.g. keyByte2 0x8F expects 0x70. An unresponsive controller still reads the byte but stops
    // here.
    if (*inverted != static_cast<std::uint8_t>(~peer.keyByte2) || state.Unresponsive()) {
        return std::nullopt;
    }
    // E.g. address 0x33 gives 0xCC; WrongInvertedAddress flips the lowest bit, giving 0xCD.
    std::uint8_t closing = static_cast<std::uint8_t>(~address);
    if (faults.Has(FaultKind::WrongInvertedAddress)) {
        closing ^= 1;
    }
    if (!line.SleepUntil(ClosingByteTime(line, peer)) || !line.Send({closing})) {
        return std::nullopt;
    }
    return peer;
}

bool AwaitRelease(PtyLine& line, ControllerState& state, std::uint8_t service) {
    // Rechecked under the lock on every pass, so clearing the fault from another thread releases
    // the answer within about one poll.
    while (
        state.With([&](ControllerData& d) { return d.faults.AppliesTo(FaultKind::HoldAnswer, service); })) {
        if (!line.SleepUntil(PtyLine::Clock::now() + kHoldPoll)) {
            return false;
        }
    }
    return true;
}

TelegramRead ReadTelegram(PtyLine& line, PtyLine::Clock::time_point firstByteDeadline,
                          const TelegramShape& shape) {
    const auto first = line.ReadByte(firstByteDeadline);
    if (!first) {
        return {ReadOutcome::Silence, {}, {}};
    }
    // firstArrival is taken immediately after the first read, before onByte can cause any echo.
    TelegramRead read{ReadOutcome::Telegram, {*first}, line.LastArrival()};
    shape.onByte(read.bytes);
    // The length callback may return nothing until enough header bytes are in; reading goes on
    // until a length is known and reached. A length of 1 ends after the first byte.
    for (auto length = shape.length(read.bytes); !length || read.bytes.size() < *length;
         length = shape.length(read.bytes)) {
        // Each further byte must come within shape.gap of the previous read returning.
        const auto next = line.ReadByte(PtyLine::Clock::now() + shape.gap);
        if (!next) {
            // A stop during a partial read also lands here, as WakeUp or Broken.
            const bool wakeUp = read.bytes.size() == 1 && read.bytes[0] == shape.wakeByte;
            read.outcome = wakeUp ? ReadOutcome::WakeUp : ReadOutcome::Broken;
            return read;
        }
        read.bytes.push_back(*next);
        shape.onByte(read.bytes);
    }
    return read;
}

std::optional<PtyLine::Clock::time_point> ServeSession(PtyLine& line, ControllerState& state,
                                                       const TelegramShape& shape, const bool& ends,
                                                       const AnswerFn& answer) {
    // The silence deadline runs from the session start and then from the last answered telegram's
    // arrival.
    auto lastActivity = PtyLine::Clock::now();
    // ends is read by reference, but only between telegrams.
    while (!line.Stopping() && !ends) {
        const TelegramRead read = ReadTelegram(line, lastActivity + profile::kSessionTimeout, shape);
        switch (read.outcome) {
        case ReadOutcome::Silence:
            return std::nullopt;
        case ReadOutcome::WakeUp:
            // While unresponsive, a wake-up is ignored and the loop keeps reading.
            if (!state.Unresponsive()) {
                return read.firstArrival;
            }
            break;
        // Broken telegrams are dropped without moving the silence deadline.
        case ReadOutcome::Broken:
            break;
        case ReadOutcome::Telegram:
            // Unanswered telegrams do not extend the session, so silence is still measured from
            // the last answered one.
            if (!state.Unresponsive()) {
                lastActivity = line.LastArrival();
                answer(read.bytes, line.LastReceived());
            }
            break;
        }
    }
    return std::nullopt;
}

} // namespace sim
