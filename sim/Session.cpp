#include "Session.h"

#include "ControllerState.h"
#include "Profile.h"

namespace sim {

bool SendSyncAndKeys(PtyLine& line, std::uint8_t sync, const HandshakeOptions& peer) {
    if (peer.patient) {
        return line.Send({sync, peer.keyByte1, peer.keyByte2});
    }
    if (!line.Send({sync})) {
        return false;
    }
    for (std::uint8_t key : {peer.keyByte1, peer.keyByte2}) {
        if (!line.SleepUntil(PtyLine::Clock::now() + profile::kKeyByteGap) || !line.Send({key})) {
            return false;
        }
    }
    return true;
}

PtyLine::Clock::time_point ClosingByteTime(const PtyLine& line, const HandshakeOptions& peer) {
    return peer.patient ? PtyLine::Clock::now() : line.LastArrival() + profile::kInvertedAddressDelay;
}

TelegramRead ReadTelegram(PtyLine& line, PtyLine::Clock::time_point firstByteDeadline,
                          const TelegramShape& shape) {
    const auto first = line.ReadByte(firstByteDeadline);
    if (!first) {
        return {ReadOutcome::Silence, {}, {}};
    }
    TelegramRead read{ReadOutcome::Telegram, {*first}, line.LastArrival()};
    shape.onByte(*first);
    for (auto length = shape.length(read.bytes); !length || read.bytes.size() < *length;
         length = shape.length(read.bytes)) {
        const auto next = line.ReadByte(PtyLine::Clock::now() + shape.gap);
        if (!next) {
            const bool wakeUp = read.bytes.size() == 1 && read.bytes[0] == shape.wakeByte;
            read.outcome = wakeUp ? ReadOutcome::WakeUp : ReadOutcome::Broken;
            return read;
        }
        read.bytes.push_back(*next);
        shape.onByte(*next);
    }
    return read;
}

std::optional<PtyLine::Clock::time_point> ServeSession(PtyLine& line, ControllerState& state,
                                                       const TelegramShape& shape, const bool& ends,
                                                       const AnswerFn& answer) {
    auto lastActivity = PtyLine::Clock::now();
    while (!line.Stopping() && !ends) {
        const TelegramRead read = ReadTelegram(line, lastActivity + profile::kSessionTimeout, shape);
        switch (read.outcome) {
        case ReadOutcome::Silence:
            return std::nullopt;
        case ReadOutcome::WakeUp:
            if (!state.Unresponsive()) {
                return read.firstArrival;
            }
            break;
        case ReadOutcome::Broken:
            break;
        case ReadOutcome::Telegram:
            if (!state.Unresponsive()) {
                lastActivity = line.LastArrival();
                answer(read.bytes, line.LastArrival());
            }
            break;
        }
    }
    return std::nullopt;
}

} // namespace sim
