/*
 * Tests the simulator's text inputs. These are the controller data file parser with its error
 * messages, the data file shipped as the default, and Simulator::Start failing when that file
 * cannot be loaded. It also covers the command-line parser with its defaults and refusals, and the
 * angles command that sets the sensor values.
 */
#include "SimCommandLine.h"
#include "DataFile.h"
#include "Simulator.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace simtest {
namespace {

using sim::Bytes;
using namespace std::chrono_literals;

TEST(DataFile, ReadsBlocksAndImageAcrossLines) {
    // Bytes may span lines and follow comment text, block numbers are decimal, and the image's 130
    // bytes are appended as one long line.
    std::string text = "# comment\nblock 1\n01 02 # trailing\n03\n\nblock 300\nFF\nimage\n";
    for (int i = 0; i < 130; ++i) {
        text += "0A ";
    }
    const auto result = sim::ParseDataFile(text);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.memory.blocks.at(1), (Bytes{1, 2, 3}));
    EXPECT_EQ(result.memory.blocks.at(300), Bytes{0xFF});
    EXPECT_EQ(result.memory.kelmImage, Bytes(130, 0x0A));
}

TEST(DataFile, RefusesMalformedFilesNamingTheLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"01 02\n", "line 1"},       {"block 1\n01 0x2\n", "line 2"}, {"block 1\n01\nblock 1\n", "line 3"},
        {"block 70000\n", "line 1"}, {"block\n", "line 1"},           {"image\n01 02\n", "130 expected"},
    };
    for (const auto& c : cases) {
        const auto result = sim::ParseDataFile(c.text);
        EXPECT_FALSE(result.ok) << c.text;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << c.text << ": " << result.error;
    }
}

TEST(DataFile, ShippedFileLoads) {
    const auto result = sim::LoadDataFile(sim::DefaultDataFile());
    ASSERT_TRUE(result.ok) << result.error;
    // The shipped file must hold a full 130-byte image and block 1.
    EXPECT_EQ(result.memory.kelmImage.size(), 130u);
    EXPECT_TRUE(result.memory.blocks.contains(1));
}

TEST(DataFile, StartFailsWithTheLoaderError) {
    sim::SimOptions options;
    options.dataFile = "/nonexistent/controller.txt";
    const auto started = sim::Simulator::Start(options);
    EXPECT_FALSE(started.simulator);
    // The loader's error message has to carry the path it failed on.
    EXPECT_NE(started.error.find("/nonexistent/controller.txt"), std::string::npos);
}

TEST(CommandLine, ReadsEveryOption) {
    // Options may come in any order. --fault repeats and keeps its order, --key-bytes takes two
    // hex bytes separated by a comma in either letter case, and --address 33 is read as decimal.
    const auto command = sim::ParseCommandLine(
        {"--family", "kelm", "--link", "ports/COM1", "--baud", "19200", "--fast", "--patient", "--latency", "5", "--fault",
         "refuse=23", "--fault", "silent", "--log", "sim.log", "--data", "d.txt", "--address", "33",
         "--key-bytes", "08,f7", "--sync-delay", "60", "--strict-timing"});
    ASSERT_TRUE(command.ok) << command.error;
    const sim::SimOptions& o = command.options;
    EXPECT_EQ(o.family, sim::Family::Kelm);
    EXPECT_EQ(o.linkPath, "ports/COM1");
    EXPECT_EQ(o.baud, 19200);
    EXPECT_TRUE(o.fast);
    EXPECT_TRUE(o.handshake.patient);
    EXPECT_EQ(o.latencyMs, 5);
    ASSERT_EQ(o.faults.size(), 2u);
    EXPECT_EQ(o.faults[0].arg, 0x23);
    EXPECT_EQ(o.logPath, "sim.log");
    EXPECT_EQ(o.dataFile, "d.txt");
    EXPECT_EQ(o.address, 33);
    EXPECT_EQ(o.handshake.keyByte1, 0x08);
    EXPECT_EQ(o.handshake.keyByte2, 0xF7);
    EXPECT_EQ(o.handshake.syncDelay, 60ms);
    EXPECT_TRUE(o.handshake.strictTiming);
}

TEST(CommandLine, HandshakeDefaultsAreTheLenientProfile) {
    const auto command = sim::ParseCommandLine({"--family", "mor"});
    ASSERT_TRUE(command.ok) << command.error;
    const sim::HandshakeOptions& h = command.options.handshake;
    // Without --key-bytes, --sync-delay or --strict-timing, the handshake uses keys 0x8F and 0xD9,
    // a 230 ms sync delay and lenient timing, which matches kMorHandshake.
    EXPECT_EQ(h.keyByte1, 0x8F);
    EXPECT_EQ(h.keyByte2, 0xD9);
    EXPECT_EQ(h.syncDelay, 230ms);
    EXPECT_FALSE(h.strictTiming);
}

TEST(CommandLine, AnglesCommandSetsTheSensors) {
    struct Case {
        const char* line;
        std::optional<std::array<int, 3>> values;
    };
    // The command takes two or three numbers after "angles", and the third defaults to 0. The
    // sensors accept 4095 and 0 but refuse 65536 and -1, and the display mode refuses 256. Leading
    // blanks and a trailing carriage return are ignored.
    const Case cases[] = {
        {"angles 300 455", std::array{300, 455, 0}},
        {"  angles 4095 0 1\r", std::array{4095, 0, 1}},
        {"angles 300", std::nullopt},
        {"angles 300 455 1 2", std::nullopt},
        {"angles 65536 455", std::nullopt},
        {"angles 300 455 256", std::nullopt},
        {"angles -1 455", std::nullopt},
        {"angle 300 455", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto command = sim::ParseAngleCommand(c.line);
        ASSERT_EQ(command.has_value(), c.values.has_value()) << c.line;
        if (command) {
            EXPECT_EQ((std::array<int, 3>{command->bending, command->steering, command->displayMode}),
                      *c.values)
                << c.line;
        }
    }
}

TEST(CommandLine, RefusesWhatItCannotUse) {
    // The parser refuses an empty command line, an unknown family, a zero baud rate, a negative
    // latency or sync delay, and an unparsable fault. It also refuses an option missing its value,
    // an unknown option, and key bytes that are not two hex values within byte range.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--family", "abc"},
        {"--family", "mor", "--baud", "0"},
        {"--family", "mor", "--latency", "-1"},
        {"--family", "mor", "--fault", "nonsense"},
        {"--family", "mor", "--link"},
        {"--family", "mor", "--extra", "1"},
        {"--family", "mor", "--key-bytes", "8F"},
        {"--family", "mor", "--key-bytes", "8F,100"},
        {"--family", "mor", "--key-bytes", "8F,-1"},
        {"--family", "mor", "--key-bytes", "8F,xy"},
        {"--family", "mor", "--sync-delay", "-5"},
    };
    for (const auto& args : cases) {
        const auto command = sim::ParseCommandLine(args);
        // The failure message shows the last argument, the one most cases vary.
        EXPECT_FALSE(command.ok) << (args.empty() ? "" : args.back());
        EXPECT_FALSE(command.error.empty());
    }
}

} // namespace
} // namespace simtest
