// Starting a simulator and a raw client on its line for the tests.
#pragma once

#include "RawClient.h"
#include "Simulator.h"

#include <gtest/gtest.h>

#include <memory>

namespace simtest {

// What a raw client receives during a clean start-up handshake (after sending its part).
inline const Bytes kMorHandshake{0x10, 0x55, 0x8F,
                                 0xD9, 0x26, 0xEF}; // address echo, sync, keys, echo, closing
inline const Bytes kKelmHandshake{0x55, 0x8F, 0xD9, 0xE3};

class SimFixture : public ::testing::Test {
  protected:
    // A fast simulator without answer delay unless the options say otherwise.
    static sim::SimOptions Fast(sim::Family family) {
        sim::SimOptions options;
        options.family = family;
        options.fast = true;
        options.latencyMs = 0;
        return options;
    }

    void Start(const sim::SimOptions& options) {
        auto started = sim::Simulator::Start(options);
        ASSERT_TRUE(started.simulator) << started.error;
        simulator = std::move(started.simulator);
        client = std::make_unique<RawClient>(simulator->SlavePath());
        ASSERT_TRUE(client->IsOpen());
    }

    // Sends the tester's bytes of the handshake and returns everything received meanwhile.
    Bytes MorHandshake() const {
        client->Write({0x10});
        Bytes got = client->Read(4);
        client->Write({0x26});
        return Concat(got, client->Read(2));
    }

    Bytes KelmHandshake() const {
        client->Write({0x4E});
        Bytes got = client->Read(3);
        client->Write({0x26});
        return Concat(got, client->Read(1));
    }

    std::unique_ptr<sim::Simulator> simulator;
    std::unique_ptr<RawClient> client;
};

} // namespace simtest
