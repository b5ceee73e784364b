// Ways the simulated controller can be told to misbehave.
#pragma once

#include "Frames.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

enum class FaultKind {
    Silent,               // "off": no echo, no answer, no handshake: the controller is off
    EchoOnly,             // "silent": no answer, no handshake, but the line still echoes (MOR)
    NoEcho,               // MOR: received bytes are not echoed
    WrongSync,            // arg: the byte sent in place of the sync byte (default 0x54)
    WrongInvertedAddress, // the closing handshake byte has its lowest bit flipped
    GarbledKeyByte,       // the tester's inverted key byte arrives with its lowest bit flipped
    Refuse,               // arg: service id (default: every service); negative answer
    WrongService,         // arg: service id; the answer carries request id + 0x50
    BadChecksum,          // arg: service id; the answer's checksum is off by one
    ShortAnswer,          // arg: service id; the answer's last byte is not sent
    DropAfter,            // arg: N; after N answered telegrams the line goes dead
    WrongBlock,           // arg: N; MOR: a read of block N is answered with block N + 1
    CutEcho,              // arg: N; MOR: during a flash download, record and segment-check telegrams
                          // are echoed only up to their first N bytes (at least format byte and service id)
    HoldAnswer,  // arg: service id (default: every service); the answer waits until the fault is cleared
    GarbledEcho, // arg: N (from 2); MOR: during a flash download, record and segment-check
                 // telegrams are echoed with the lowest bit of byte N flipped
    Late,        // arg: MS; every answer goes MS later than the answer delay
};

struct Fault {
    FaultKind kind;
    std::optional<int> arg;
};

struct FaultParse {
    std::optional<Fault> fault;
    std::string error;
};

// "NAME" or "NAME=ARG" as on the command line; service ids and bytes in hexadecimal, N in decimal.
FaultParse ParseFault(std::string_view text);

std::string_view FaultName(FaultKind kind);

// The active faults; at most one per kind.
class FaultSet {
  public:
    void Set(const Fault& fault);
    void Clear(FaultKind kind);
    void ClearAll() { faults_.clear(); }
    std::optional<Fault> Find(FaultKind kind) const;
    bool Has(FaultKind kind) const { return Find(kind).has_value(); }
    // Set, and either without a service id or with this one.
    bool AppliesTo(FaultKind kind, int service) const;

  private:
    std::vector<Fault> faults_;
};

// How much later than the answer delay an answer goes: the "late" fault's time, else none.
std::chrono::milliseconds LateBy(const FaultSet& faults);

// The answer frame as the active faults send it (wrong service id, bad checksum, short answer);
// serviceOffset is where the frame carries its service id.
Bytes DistortAnswer(const FaultSet& faults, int requestService, Bytes frame, std::size_t serviceOffset);

} // namespace sim
