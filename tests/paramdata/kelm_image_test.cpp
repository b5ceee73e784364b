// The KELM parameter image: parameters by controller version, big-endian numbers, the two sums and
// the angle words, the angle option of the packer, and what the packer refuses.
#include "DemoDatabase.h"
#include "Globals.h"
#include "ParamDatabase.h"
#include "ParamTestSupport.h"
#include "SimData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

constexpr int kFrames = 26;

// Wraps the image into read frames as the link delivers them and unpacks them, with 26 frames, for
// the current controller version.
BOOL Unpack(const Bytes& image) {
    const Bytes frames = KelmReadFrames(image);
    return g_ParamDatabase.UnpackKelmParameters(frames.data(), static_cast<int>(frames.size()), kFrames,
                                                g_KelmVersion);
}

// Packs with the global version and angle option; on refusal the packer must report length 0,
// checked here, and an empty vector is returned so tests can test for emptiness. The messages the
// packer collected go to the caller if asked.
Bytes Pack(std::vector<std::string>* messages = nullptr) {
    Bytes buffer(256, 0);
    int length = -1;
    std::vector<std::string> shown;
    const BOOL packed = g_ParamDatabase.PackKelmParameters(
        buffer.data(), static_cast<int>(buffer.size()), &length, &shown, g_KelmVersion, g_IncludeAngleInit);
    if (messages) {
        *messages = shown;
    }
    if (!packed) {
        EXPECT_EQ(length, 0);
        return {};
    }
    buffer.resize(length);
    return buffer;
}

double Number(int key) {
    NumValueRec value;
    EXPECT_TRUE(g_ParamDatabase.GetNumValue(key, &value, nullptr)) << key;
    return value.Val_Data;
}

void SetNumber(int key, double value) {
    ASSERT_TRUE(g_ParamDatabase.SetNumValue(key, key, value, FALSE)) << key;
}

class KelmImage : public ::testing::Test {
  protected:
    // Each test starts at version 270, so all 94 parameters take part unless a test changes it.
    void SetUp() override { g_KelmVersion = 270; }

    DemoCopy copy{kFamilyKelm, {}};
    // The simulator's image of the demo set, taken after the copy above is opened, which is the
    // reference every round trip is compared with.
    const Bytes demoImage = ReadSimulatorData().image;
};

TEST_F(KelmImage, GoldenBytesOfTheDemoSet) {
    ASSERT_EQ(demoImage.size(), 130u);
    const Bytes head = {0x01, 0x2C, 0x05, 0xDC, 0x08, 0x00, 0x01, 0x90, 0x0E,
                        0x74, 0x08, 0x00, 0x01, 0xF4, 0x0E, 0x10, 0x5A, 0x64};
    EXPECT_EQ(Bytes(demoImage.begin(), demoImage.begin() + head.size()), head)
        << "300, 1500, the six angle words, then 90 and 1.00 as one byte each";
    ASSERT_TRUE(Unpack(demoImage));
    EXPECT_EQ(Pack(), demoImage);
}

TEST_F(KelmImage, BytesPastTheParametersGoBackAsRead) {
    Bytes image = demoImage;
    std::fill(image.begin() + 103, image.end(), 0xA5); // past the 94 parameters of version 270
    for (const WORD version : {253, 270}) {
        SCOPED_TRACE(version);
        g_KelmVersion = version;
        ASSERT_TRUE(Unpack(image));
        EXPECT_EQ(Pack(), image) << "version 253 packs 100 bytes, 270 packs 103";
    }
}

TEST_F(KelmImage, SumsAndAngleWords) {
    Bytes ones(130, 0x01);
    // Bytes 4 and 5 hold the first angle word; 0x01 0x2C makes it 300.
    ones[4] = 0x01;
    ones[5] = 0x2C;
    ASSERT_TRUE(Unpack(ones));
    EXPECT_EQ(g_ParamDatabase.GetAngleWord(0), 300);
    // Angle word 5 sits at bytes 14 and 15, both still 0x01.
    EXPECT_EQ(g_ParamDatabase.GetAngleWord(5), 0x0101);
    // 129 bytes of 0x01 plus the single 0x2C byte: 129 + 44 = 173.
    EXPECT_EQ(g_ParamDatabase.GetImageSum(), 130 - 1 + 0x2C);
    // The twelve angle bytes, 4 to 15, are left out, leaving 118 bytes of 0x01.
    EXPECT_EQ(g_ParamDatabase.GetImageSumWithoutAngles(), 118);
    EXPECT_EQ(Number(3), 300) << "key 3 is the first angle word";

    const Bytes full(130, 0xFF);
    ASSERT_TRUE(Unpack(full));
    EXPECT_EQ(g_ParamDatabase.GetImageSum(), (130 * 0xFF) & 0xFFFF) << "carries beyond 16 bits dropped";
    EXPECT_TRUE(g_ParamDatabase.AreParametersRead());
}

TEST_F(KelmImage, ParameterCountsByControllerVersion) {
    const struct {
        WORD version;
        int read, written;
    } cases[] = {{239, 68, 67}, {240, 69, 69}, {241, 70, 70}, {242, 73, 73}, {243, 80, 80},
                 {244, 82, 82}, {249, 82, 82}, {250, 87, 87}, {251, 87, 87}, {252, 89, 89},
                 {253, 91, 91}, {269, 91, 91}, {270, 94, 94}, {400, 94, 94}};
    auto maximum = [](int key) {
        NumValueRec value;
        EXPECT_TRUE(g_ParamDatabase.GetNumValue(key, &value, nullptr));
        return value.Val_Max;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // The demo copy is reopened for every case so values from the previous version cannot leak
        // in.
        ASSERT_TRUE(copy.Reopen());
        g_KelmVersion = c.version;
        for (int key = 9; key <= 94; ++key) {
            // Every key from 9 on is set to its maximum, so after reading an all-zero image a zero
            // shows a key was read and a maximum shows it was not.
            SetNumber(key, maximum(key));
        }
        ASSERT_TRUE(Unpack(Bytes(130, 0)));
        EXPECT_EQ(Number(c.read), 0) << "the last parameter read";
        if (c.read < 94) {
            EXPECT_EQ(Number(c.read + 1), maximum(c.read + 1)) << "not read";
        }
        for (int key = 9; key <= 94; ++key) {
            SetNumber(key, maximum(key));
        }
        // Sixteen bytes for the first eight keys, one per key after them, and one more once the
        // count reaches 67; for 270: 16 + 86 + 1 = 103, for 253: 16 + 83 + 1 = 100.
        const int written = 16 + (c.written - 8) + (c.written >= 67 ? 1 : 0);
        const Bytes packed = Pack();
        ASSERT_EQ(packed.size(), 130u);
        EXPECT_NE(packed[written - 1], 0) << "the last parameter written";
        // Everything after the last written key must come from the all-zero image that was read,
        // not from the maximum values.
        EXPECT_TRUE(std::all_of(packed.begin() + written, packed.end(), [](BYTE b) { return b == 0; }))
            << "the image read past it";
    }
}

TEST_F(KelmImage, AngleParametersComeFromTheLastImageUnlessIncluded) {
    ASSERT_TRUE(Unpack(demoImage));
    // Key 3 is the first angle word; 1000 is 0x03E8.
    SetNumber(3, 1000);
    g_IncludeAngleInit = FALSE;
    EXPECT_EQ(Pack()[4], 0x08) << "the angle word the controller delivered: 2048";
    g_IncludeAngleInit = TRUE;
    const Bytes packed = Pack();
    EXPECT_EQ((Bytes{packed[4], packed[5]}), (Bytes{0x03, 0xE8})) << "the current value 1000";
}

TEST_F(KelmImage, NothingIsPackedBeforeAnImageWasRead) {
    g_IncludeAngleInit = TRUE;
    // No image has been read yet, so the packer refuses and must not show a message of its own.
    EXPECT_TRUE(Pack().empty());
    EXPECT_TRUE(TestUi().MessageTexts().empty());
}

TEST_F(KelmImage, ValueThatDoesNotFitIsRefused) {
    ASSERT_TRUE(Unpack(demoImage));
    // Key 9 packs as a single byte, so 256 cannot be written and the whole pack is refused.
    SetNumber(9, 256);
    EXPECT_TRUE(Pack().empty());
}

TEST_F(KelmImage, TooFewBytesReceivedChangesNothing) {
    // A known value is set first so any change by the failed unpack would show.
    SetNumber(1, 7);
    const Bytes frames = KelmReadFrames(demoImage);
    EXPECT_FALSE(
        g_ParamDatabase.UnpackKelmParameters(frames.data(), 11 * kFrames - 1, kFrames, g_KelmVersion));
    EXPECT_EQ(Number(1), 7);
    // A refused unpack leaves the sums and the read flag as they were before any image.
    EXPECT_EQ(g_ParamDatabase.GetImageSum(), 0);
    EXPECT_FALSE(g_ParamDatabase.AreParametersRead());
    EXPECT_FALSE(g_ParamDatabase.UnpackKelmParameters(frames.data(), static_cast<int>(frames.size()), 20,
                                                      g_KelmVersion))
        << "20 frames hold 100 bytes, fewer than 94 parameters need";
    EXPECT_EQ(Number(1), 7);
}

TEST(KelmImageTypes, SixteenAndSeventeenPackLikeOneAndFour) {
    // Keys 9 and 67 get types 16 and 17; the image must still round-trip unchanged.
    DemoCopy copy(kFamilyKelm, {"UPDATE Param_Description_KELM SET P_DataType = 16 WHERE P_Key = 9",
                                "UPDATE Param_Description_KELM SET P_DataType = 17 WHERE P_Key = 67"});
    g_KelmVersion = 270;
    const Bytes image = ReadSimulatorData().image;
    ASSERT_TRUE(Unpack(image));
    EXPECT_EQ(Pack(), image);
}

TEST(KelmImageTypes, SignedAngleWordsGoBackAsTheyCame) {
    DemoCopy copy(kFamilyKelm,
                  {"UPDATE Param_Description_KELM SET P_DataType = 3 WHERE P_Key BETWEEN 3 AND 8"});
    g_KelmVersion = 270;
    Bytes image = ReadSimulatorData().image;
    // Extremes of a signed 16-bit word, copied into the six angle words at bytes 4 to 15.
    const Bytes angles = {0x80, 0x00, 0xFF, 0xFF, 0x7F, 0xFF, 0x00, 0x00, 0xC0, 0x01, 0x01, 0x2C};
    std::copy(angles.begin(), angles.end(), image.begin() + 4);
    ASSERT_TRUE(Unpack(image));
    EXPECT_EQ(Number(3), -32768);
    // With and without the angle option the same twelve bytes must come back, whether from the
    // stored image words or from the signed values.
    for (const BOOL included : {FALSE, TRUE}) {
        SCOPED_TRACE(included ? "angle values included" : "angle words of the image");
        g_IncludeAngleInit = included;
        const Bytes packed = Pack();
        ASSERT_EQ(packed.size(), 130u);
        EXPECT_EQ(Bytes(packed.begin() + 4, packed.begin() + 16), angles);
    }
    // The global is put back so later tests start with the option off.
    g_IncludeAngleInit = FALSE;
}

TEST(KelmImageTypes, TypeThePackerCannotWriteIsToldAndLeftOut) {
    // Key 50 gets type 5, which the packer cannot write.
    DemoCopy copy(kFamilyKelm, {"UPDATE Param_Description_KELM SET P_DataType = 5 WHERE P_Key = 50"});
    g_KelmVersion = 270;
    const Bytes image = ReadSimulatorData().image;
    ASSERT_TRUE(Unpack(image)) << "the reader passes over it";
    std::vector<std::string> messages;
    EXPECT_EQ(Pack(&messages), image) << "the other 93 parameters, and the image past them";
    EXPECT_EQ(messages, std::vector<std::string>{"Datatype not supported yet!"});
    EXPECT_TRUE(TestUi().MessageTexts().empty()) << "the caller shows it";
}

TEST(KelmImageTypes, ImageLongerThanTheWriteFramesCarryIsRefused) {
    // Keys 9 to 36 as words: the image of 94 parameters needs 131 bytes.
    DemoCopy copy(kFamilyKelm,
                  {"UPDATE Param_Description_KELM SET P_DataType = 4 WHERE P_Key BETWEEN 9 AND 36"});
    g_KelmVersion = 270;
    const Bytes frames = KelmReadFrames(Bytes(135, 0));
    EXPECT_FALSE(g_ParamDatabase.UnpackKelmParameters(frames.data(), 297, kFrames, g_KelmVersion))
        << "26 frames hold 130";
    ASSERT_TRUE(g_ParamDatabase.UnpackKelmParameters(frames.data(), 297, kFrames + 1, g_KelmVersion));
    std::vector<std::string> messages;
    EXPECT_TRUE(Pack(&messages).empty());
    EXPECT_EQ(messages, std::vector<std::string>{"Transferfield to small! Unable to send Parameters"});
    // At version 253 only 91 parameters are packed, which fit even with keys 9 to 36 as words.
    g_KelmVersion = 253;
    Bytes buffer(256, 0);
    int length = 0;
    EXPECT_TRUE(g_ParamDatabase.PackKelmParameters(buffer.data(), 256, &length, &messages, g_KelmVersion,
                                                   g_IncludeAngleInit));
    EXPECT_EQ(length, 130) << "91 parameters fit, the image read fills the frames";
    EXPECT_FALSE(g_ParamDatabase.PackKelmParameters(buffer.data(), 127, &length, &messages, g_KelmVersion,
                                                    g_IncludeAngleInit))
        << "a smaller buffer";
}

} // namespace
