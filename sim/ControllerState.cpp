/*
 * Keeps the simulated controller's shared state, ControllerData together with the log of received
 * telegrams and a handshake count, behind one mutex. A condition variable is notified after each
 * recorded telegram or handshake, so tests can wait for them. LineDead, Unresponsive and
 * CountAnswer turn the simulated faults in the FaultSet into whether the line answers.
 */
#include "ControllerState.h"

#include "Profile.h"

#include <algorithm>

namespace sim {

namespace {

// Bending 5.0 deg, steering 4.0 deg, pressure 40 bar, 20 km/h, 256 h, 24.4 V, no throttle reduction,
// brake on, no error, damping 50 %, difference 1.0 deg, no second pressure sensor.
const Bytes kDefaultCurrentValues{0x00, 0x0A, 0x00, 0x08, 0x00, 0x50, 0x28, 0x00, 0x0C, 0x00,
                                  0x03, 0x39, 0x00, 0x08, 0x00, 0x64, 0x02, 0xFF, 0xFF};

// Error code, damping, bending, steering, speed, gradient, difference, throttle reduction.
constexpr std::array<std::int16_t, 8> kDefaultOfflineValues{0, 50, 10, 8, 40, 0, 2, 0};

} // namespace

// Fields not set here keep their in-class initial values from ControllerData.
ControllerData DefaultControllerData(ControllerMemory memory) {
    ControllerData data;
    data.memory = std::move(memory);
    data.currentValues = kDefaultCurrentValues;
    data.morVersion = profile::kMorVersion;
    data.hardware = profile::kMorHardware;
    data.kelmVersion = profile::kKelmVersion;
    data.offlineValues = kDefaultOfflineValues;
    return data;
}

// A DropAfter with no argument counts as 0, so the line is dead at once. With an argument of 3, it
// goes dead after three CountAnswer calls.
bool ControllerState::LineDead() {
    std::lock_guard lock(mutex_);
    if (data_.faults.Has(FaultKind::Silent)) {
        return true;
    }
    const auto drop = data_.faults.Find(FaultKind::DropAfter);
    return drop && data_.answeredSinceDropArmed >= drop->arg.value_or(0);
}

// LineDead takes and releases the lock before this method locks again. Because std::mutex is not
// recursive, the two locks must not nest.
bool ControllerState::Unresponsive() {
    if (LineDead()) {
        return true;
    }
    std::lock_guard lock(mutex_);
    return data_.faults.Has(FaultKind::EchoOnly);
}

// Counting happens only while DropAfter is set, and the counter is never reset here.
void ControllerState::CountAnswer() {
    std::lock_guard lock(mutex_);
    if (data_.faults.Has(FaultKind::DropAfter)) {
        ++data_.answeredSinceDropArmed;
    }
}

// Notifying after the lock is released keeps woken waiters from blocking straight away on the
// mutex.
void ControllerState::Record(ReceivedTelegram telegram) {
    {
        std::lock_guard lock(mutex_);
        received_.push_back(std::move(telegram));
    }
    changed_.notify_all();
}

void ControllerState::CountHandshake() {
    {
        std::lock_guard lock(mutex_);
        ++handshakes_;
    }
    changed_.notify_all();
}

std::vector<ReceivedTelegram> ControllerState::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void ControllerState::ClearReceived() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

// The predicate is checked before the first wait, so a telegram already logged matches at once.
// The earliest match in the log is returned, or nullopt on timeout. match runs under the lock, so
// it must not call back into ControllerState. ClearReceived keeps older telegrams from matching.
std::optional<ReceivedTelegram>
ControllerState::WaitForTelegram(const std::function<bool(const ReceivedTelegram&)>& match,
                                 std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    std::optional<ReceivedTelegram> found;
    changed_.wait_for(lock, timeout, [&] {
        const auto it = std::find_if(received_.begin(), received_.end(), match);
        if (it != received_.end()) {
            found = *it;
        }
        return found.has_value();
    });
    return found;
}

// The result is true when count is reached before the timeout. A count already reached returns
// true without waiting.
bool ControllerState::WaitForHandshakes(int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return handshakes_ >= count; });
}

int ControllerState::Handshakes() const {
    std::lock_guard lock(mutex_);
    return handshakes_;
}

} // namespace sim
