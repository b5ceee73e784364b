/*
 * Checks the built-in string table against the rules the rest of the program relies on. Each entry
 * must have a unique, ascending id and a non-empty text that BuiltInText returns. Every text must
 * be Windows-1252 and at most 254 characters, and texts in the language range must also fit their
 * language-file slot. Selected ids must map to exact texts, other ids to none, and the fixed
 * start-up messages must match word for word.
 */
#include "Codepage.h"
#include "FixedTexts.h"
#include "LanguageFile.h"
#include "StringTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The text is converted from UTF-8 to Windows-1252 and back. Only if that round trip reproduces
// the input is the Windows-1252 byte count the character count. For example, "Dämpfung" is 9 UTF-8
// bytes but 8 characters. npos marks a text the code page cannot carry.
std::size_t CharacterCount(const std::string& utf8) {
    return Cp1252ToUtf8(Utf8ToCp1252(utf8)) == utf8 ? Utf8ToCp1252(utf8).size() : std::string::npos;
}

TEST(StringTable, EveryIdOnceInAscendingOrderWithANonEmptyText) {
    auto entries = StringTableEntries();
    ASSERT_FALSE(entries.empty());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].id);
        ASSERT_NE(entries[i].text, nullptr);
        EXPECT_GT(std::strlen(entries[i].text), 0u);
        if (i > 0) {
            // A strict less-than rules out duplicate ids as well as descending order.
            EXPECT_LT(entries[i - 1].id, entries[i].id);
        }
        // The table and the lookup must agree for every entry, not just the sampled cases below.
        EXPECT_STREQ(BuiltInText(entries[i].id), entries[i].text);
    }
}

// The server hands out whole built-in texts; a language file must be able to carry every language
// text, since saving writes the built-in text of every slot nobody translated.
TEST(StringTable, TextsFitTheServerAndTheLanguageFile) {
    for (const StringTableEntry& entry : StringTableEntries()) {
        SCOPED_TRACE(entry.id);
        std::size_t length = CharacterCount(entry.text);
        ASSERT_NE(length, std::string::npos) << "not Windows-1252";
        EXPECT_LE(length, 254u);
        // Only ids in the language range map to a file slot, and the slot is the offset from
        // kFirstLanguageId.
        if (entry.id >= kFirstLanguageId && entry.id < kFirstLanguageId + kLanguageSlots) {
            int slot = static_cast<int>(entry.id - kFirstLanguageId);
            EXPECT_LE(length, static_cast<std::size_t>(MaxEntryTextLength(slot)));
            // "$$$" delimits entries in a language file. The closing marker follows the text
            // directly, so a trailing '$' would put four dollars in a row.
            EXPECT_EQ(std::string(entry.text).find("$$$"), std::string::npos);
            EXPECT_NE(std::string(entry.text).back(), '$');
        }
    }
}

TEST(StringTable, LooksUpTextsAsWrittenInTheDataFile) {
    struct Case {
        unsigned id;
        const char* text;
    };
    // Expected texts are spelled as they appear in the data file, with "&&", "\r\n" and "\n" kept
    // and the umlaut in UTF-8.
    const Case cases[] = {
        {kTextProgramVersion, "KELMCOM.EXE, Version 2.0"},
        {kTextAboutCaption, "Info about MOR_COM"},
        {kTextMainWindowTitle, "Diagnosis tool for articulation systems"},
        {kTextMessageCaption, "MOR_COM"},
        {10010, "Warning: 12 \r\nCommunication is not running! Please start communication to MOR first!"},
        {10001, "Your MOR is now programmed! \r\n Restart the MOR with pressing the \"OK\" button!"},
        {10277, "Range: "},
        {10281, "Limits && error tolerances"},
        {10328, "Damping\n[%]"},
        {12500, "  --"},
        {12508, "%"},
        {12701, "Closes the application"},
        {13088, "D\xC3\xA4mpfungsbeeinflussung, Damping:"},
        {13143, "Operation mode, Proportional valve:"},
        {13607, "Sets the outsputs of the KELM"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(BuiltInText(c.id), c.text) << c.id;
    }
}

TEST(StringTable, IdsWithoutATextHaveNone) {
    for (unsigned id : {0u, 2u, 10000u, 10130u, 12709u, 13999u, 14000u, 40052u, 57345u, 65535u}) {
        EXPECT_EQ(BuiltInText(id), nullptr) << id;
    }
}

TEST(StringTable, FixedStartUpTexts) {
    EXPECT_STREQ(kTextResourcesNotLoaded,
                 "Error while loading text resources!\r\n Programm will take defaults!");
    EXPECT_STREQ(kTextServerNotCreated, "Could not create the Text Server! \r\n Programm will terminate!");
    EXPECT_STREQ(kUnknownOperatingSystem, "Unknown to evaluate operating system!\n Unable to start kelmcom!");
}

} // namespace
