/*
 * Reads the simulator's data file into numbered blocks and one image. It also builds from an image
 * the byte stream that a 27-frame KELM read collects, frame after frame.
 */
#include "SimData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

SimulatorMemory ReadSimulatorData() {
    SimulatorMemory memory;
    std::ifstream file(KELMCOM_SIM_DATA_FILE);
    EXPECT_TRUE(file.good()) << KELMCOM_SIM_DATA_FILE;
    std::vector<BYTE>* section = nullptr;
    std::string line;
    while (std::getline(file, line)) {
        // Text after '#' is dropped. 'block N' or 'image' chooses where the following hex words
        // go, and words before either are ignored.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string word;
        while (words >> word) {
            if (word == "block") {
                int block = 0;
                words >> block;
                section = &memory.blocks[block];
            } else if (word == "image") {
                section = &memory.image;
            } else if (section) {
                section->push_back(static_cast<BYTE>(std::stoi(word, nullptr, 16)));
            }
        }
    }
    return memory;
}

std::vector<BYTE> KelmReadFrames(const std::vector<BYTE>& image) {
    constexpr int kFrames = 27;
    std::vector<BYTE> frames;
    for (int i = 0; i < kFrames; ++i) {
        // Each frame is 11 bytes: four fixed bytes and the frame index, five image bytes from
        // offset 5 i padded with 0xFF past the end, and a checksum of the ten bytes before it
        // modulo 256. Frame 2, for example, carries image bytes 10 to 14.
        std::vector<BYTE> frame = {0x87, 0xF1, 0x1C, 0x63, static_cast<BYTE>(i)};
        for (int k = 0; k < 5; ++k) {
            const std::size_t at = 5 * static_cast<std::size_t>(i) + k;
            frame.push_back(at < image.size() ? image[at] : 0xFF);
        }
        BYTE sum = 0;
        for (BYTE b : frame) {
            sum = static_cast<BYTE>(sum + b);
        }
        frame.push_back(sum);
        frames.insert(frames.end(), frame.begin(), frame.end());
    }
    return frames;
}
