/*
 * Checks that the CP1252 conversions round-trip every byte from 1 to 255, and that characters
 * CP1252 cannot hold become a question mark.
 */
#include "Codepage.h"

#include <gtest/gtest.h>

TEST(Codepage, RoundTripsEveryDefinedByte) {
    std::string all;
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Codepage, MapsTheCharactersThatDifferFromLatin1) {
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\u20AC");
    EXPECT_EQ(Cp1252ToUtf8("Gr\xFC\xDF"), "Grüß");
    EXPECT_EQ(Utf8ToCp1252("\u2013 \u00E4"), "\x96 \xE4");
    EXPECT_EQ(Utf8ToCp1252("\u4E2D"), "?");
}
