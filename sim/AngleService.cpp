/*
 * Builds the simulator's answers to angle-sensor reads from ControllerData. The MOR answer holds
 * the read service plus the answer offset, local id 2, two raw words, the display mode and 9 zero
 * bytes. The KELM answer holds just the two words. SetAngleSensors changes those values under the
 * state's lock, so the next answer reports them.
 */
#include "AngleService.h"

#include "Profile.h"
#include "Simulator.h"

namespace sim {

namespace {

// MOR answer after the local id: bending, steering, display mode, then reserved bytes (18 bytes in all).
constexpr std::size_t kMorAngleReserved = 9;

// The high byte goes first, so 455 = 0x01C7 is appended as 0x01, 0xC7.
void AppendWord(Bytes& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value));
}

} // namespace

std::optional<MorAnswer> AnswerMorAngleRead(const ControllerData& data, const Bytes& body) {
    // body[0] is the service id and body[1] the local id. The size test makes sure body[1] exists
    // before it is read.
    if (body.size() < 2 || body[1] != mor::kAngleDataId) {
        return std::nullopt;
    }
    Bytes answer{static_cast<std::uint8_t>(mor::kReadLocalId + profile::kAnswerOffset), mor::kAngleDataId};
    AppendWord(answer, data.bendingRaw);
    AppendWord(answer, data.steeringRaw);
    answer.push_back(data.angleDisplayMode);
    answer.insert(answer.end(), kMorAngleReserved, 0);
    return MorAnswer{{MorFrame(answer)}, false};
}

KelmAnswer AnswerKelmAngleRead(const ControllerData& data) {
    Bytes values;
    AppendWord(values, data.bendingRaw);
    AppendWord(values, data.steeringRaw);
    return {KelmFrame(static_cast<std::uint8_t>(kelm::kReadAngles + profile::kAnswerOffset), values)};
}

void Simulator::SetAngleSensors(std::uint16_t bending, std::uint16_t steering, std::uint8_t displayMode) {
    state_->With([&](ControllerData& d) {
        d.bendingRaw = bending;
        d.steeringRaw = steering;
        d.angleDisplayMode = displayMode;
    });
}

} // namespace sim
