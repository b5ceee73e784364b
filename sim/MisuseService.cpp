/*
 * Serves the MOR controller's two misuse records, held in ControllerData::misuse. A read of local
 * id 7 or 8 returns the matching record after the positive service byte and the id. A clear
 * request zeroes every byte of both records and keeps their lengths. The Simulator accessors set
 * or fetch one record by function number 1 or 2 through ControllerState::With.
 */
#include "MisuseService.h"

#include "Profile.h"
#include "Simulator.h"

#include <algorithm>

namespace sim {

namespace {

constexpr std::uint8_t kClearAll = 0x01;

std::uint8_t Positive(std::uint8_t service) {
    return static_cast<std::uint8_t>(service + profile::kAnswerOffset);
}

MorAnswer Refused(std::uint8_t service) {
    return {{MorNegativeAnswer(service)}, false};
}

} // namespace

std::optional<MorAnswer> AnswerMisuseRead(const ControllerData& data, const Bytes& body) {
    if (body.size() < 2 || (body[1] != mor::kMisuse1Id && body[1] != mor::kMisuse2Id)) {
        return std::nullopt;
    }
    // Local id 7 maps to record 0 and id 8 to record 1.
    const Bytes& record = data.misuse[body[1] == mor::kMisuse1Id ? 0 : 1];
    Bytes answer{Positive(mor::kReadLocalId), body[1]};
    answer.insert(answer.end(), record.begin(), record.end());
    return MorAnswer{{MorFrame(answer)}, false};
}

MorAnswer ClearMisuse(ControllerData& data, const Bytes& body) {
    // Only the exact body service plus 01 clears the records; any other length or data byte is
    // refused.
    if (body.size() != 2 || body[1] != kClearAll) {
        return Refused(body[0]);
    }
    for (Bytes& record : data.misuse) {
        std::fill(record.begin(), record.end(), 0);
    }
    return {{MorFrame({Positive(body[0]), body[1]})}, false};
}

void Simulator::SetMisuseRecord(int function, const Bytes& data) {
    // Function 1 maps to index 0; at() throws std::out_of_range for any number outside the array.
    state_->With([&](ControllerData& d) { d.misuse.at(static_cast<std::size_t>(function - 1)) = data; });
}

Bytes Simulator::MisuseRecord(int function) const {
    return state_->With(
        [&](ControllerData& d) { return d.misuse.at(static_cast<std::size_t>(function - 1)); });
}

} // namespace sim
