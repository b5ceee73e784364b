// The simulated controllers' profile: bytes, timings and defaults (sim/README.md explains each).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace sim::profile {

using namespace std::chrono_literals;

// Start-up handshake, both families.
inline constexpr std::uint8_t kSync = 0x55;
inline constexpr std::uint8_t kKeyByte1 = 0x8F;
inline constexpr std::uint8_t kKeyByte2 = 0xD9;
inline constexpr auto kSyncDelay = 230ms;           // address or wake-up byte received -> sync byte
inline constexpr auto kKeyByteGap = 10ms;           // sync -> key byte 1 -> key byte 2
inline constexpr auto kInvertedKeyTimeout = 1000ms; // key byte 2 sent -> inverted key byte 2 due
inline constexpr auto kPatientInvertedKeyTimeout = 5000ms; // the same for a patient controller
inline constexpr auto kInvertedAddressDelay = 25ms; // inverted key byte 2 received -> closing byte
inline constexpr auto kInterByteTimeout = 100ms;    // a telegram whose next byte is later is dropped
inline constexpr auto kPatientInterByteTimeout = 300ms; // the same for a patient controller
// Strict timing: the protocol's own windows for the tester.
inline constexpr auto kStrictInvertedKeyTimeout = 50ms; // key byte 2 sent -> inverted key byte 2 due
inline constexpr auto kStrictInterByteTimeout = 20ms;   // longest gap between the bytes of a telegram
inline constexpr auto kSessionTimeout = 5000ms;     // silence that ends a session
inline constexpr int kDefaultLatencyMs = 25;        // request received -> answer
inline constexpr int kDefaultBaud = 9600;
inline constexpr int kBitsPerByte = 10; // start bit, 8 data bits, stop bit

// MOR.
inline constexpr std::uint8_t kMorAddress = 16;
inline constexpr std::uint8_t kNegativeAnswer = 0x7F;
inline constexpr std::uint8_t kAnswerOffset = 0x40;
inline constexpr std::size_t kBlockFrameData = 40;    // data bytes per frame of a block-read answer
inline constexpr std::size_t kCurrentValuesSize = 19; // data bytes after the local id
inline constexpr std::size_t kHardwareFieldSize = 11;
inline constexpr std::size_t kErrorFlagIndex = 14; // in the current values: bit 4 = error active
inline constexpr std::uint8_t kErrorFlagBit = 0x10;
inline constexpr std::size_t kOperatingTimeIndex = 7; // in the current values: 24 bits, 1/12 hour
inline constexpr std::size_t kOperatingTimeSize = 3;
inline constexpr char kMorVersion[] = "MOR2X V3.12";
inline constexpr char kMorBootBlockVersion[] = "MOR_BOOTBLOCK V1.02";
inline constexpr char kMorHardware[] = "MOR2X HW04";

// KELM.
inline constexpr std::uint8_t kKelmWakeUp = 0x4E;
inline constexpr std::uint8_t kKelmAddress = 0x1C;
inline constexpr std::uint8_t kTesterAddress = 0xF1;
inline constexpr std::uint8_t kKelmFormat = 0x87;
inline constexpr std::size_t kKelmFrameLength = 11;
inline constexpr std::size_t kKelmImageSize = 130;
inline constexpr std::size_t kKelmImageFrameData = 5;
inline constexpr std::size_t kKelmReadFrames = 27;
inline constexpr std::size_t kKelmWriteFrames = 26;
inline constexpr std::size_t kKelmVersionSize = 6;
inline constexpr char kKelmVersion[] = "KEL253";
inline constexpr std::uint8_t kOfflineToggle = 'M';
inline constexpr auto kOfflineLinePeriod = 100ms;

// Unused bytes of an answer.
inline constexpr std::uint8_t kFiller = 0xFF;

} // namespace sim::profile

namespace sim {

// How the controller runs its start-up handshake and how strictly it times the tester.
struct HandshakeOptions {
    std::uint8_t keyByte1 = profile::kKeyByte1;
    std::uint8_t keyByte2 = profile::kKeyByte2;
    std::chrono::milliseconds syncDelay = profile::kSyncDelay;
    bool strictTiming = false;
    // Sync and key bytes in one burst, a late inverted key byte taken and the closing byte at once,
    // late telegram bytes waited for: for tests whose subject is not the line timing.
    bool patient = false;

    std::chrono::milliseconds InvertedKeyTimeout() const {
        if (strictTiming) {
            return profile::kStrictInvertedKeyTimeout;
        }
        return patient ? profile::kPatientInvertedKeyTimeout : profile::kInvertedKeyTimeout;
    }
    std::chrono::milliseconds InterByteTimeout() const {
        if (strictTiming) {
            return profile::kStrictInterByteTimeout;
        }
        return patient ? profile::kPatientInterByteTimeout : profile::kInterByteTimeout;
    }
};

} // namespace sim
