/*
 * Checks the Windows-1252 converters in both directions and the UTF-8 validator, using single
 * bytes, whole strings and malformed input. Each byte case is run through Cp1252ToUtf8 and back
 * through Utf8ToCp1252, so a wrong entry in either direction fails. Characters that Windows-1252
 * lacks, and input that is not UTF-8, must each come out as one question mark.
 */
#include "platform/codepage_1252.h"

#include <gtest/gtest.h>

#include <string>

namespace convtaux::platform {
namespace {

// One test pair: a Windows-1252 byte and its expected UTF-8 bytes. The byte is unsigned, so values
// above 0x7F fit in the brace lists below without narrowing.
struct ByteCase {
    unsigned char byte;
    std::string utf8;
};

TEST(Codepage1252, BytesDecodeToTheirCharacters)
{
    const ByteCase cases[] = {
        {0x41, "A"},
        {0x80, "\xE2\x82\xAC"},  // €
        {0x81, "\xC2\x81"},      // undefined: U+0081
        {0x85, "\xE2\x80\xA6"},  // …
        {0x8C, "\xC5\x92"},      // Œ
        {0x8D, "\xC2\x8D"},
        {0x8F, "\xC2\x8F"},
        {0x90, "\xC2\x90"},
        {0x92, "\xE2\x80\x99"},  // ’
        {0x99, "\xE2\x84\xA2"},  // ™
        {0x9C, "\xC5\x93"},      // œ
        {0x9D, "\xC2\x9D"},
        {0x9F, "\xC5\xB8"},      // Ÿ
        {0xA0, "\xC2\xA0"},
        {0xE7, "\xC3\xA7"},      // ç
        {0xE9, "\xC3\xA9"},      // é
        {0xFF, "\xC3\xBF"},      // ÿ
    };
    for (const ByteCase &c : cases) {
        // The cast turns a high byte such as 0xE9 into a one-character string, which both
        // directions compare against.
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(Cp1252ToUtf8(byte), c.utf8) << "byte " << int(c.byte);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), byte) << "byte " << int(c.byte);
    }
    // The literal is split after \xE7 because a hex escape takes every hex digit that follows it,
    // and 'a' is one.
    EXPECT_EQ(Cp1252ToUtf8("Fran\xE7" "ais \x80"), "Fran\xC3\xA7" "ais \xE2\x82\xAC");
}

TEST(Codepage1252, EveryByteStringSurvivesTheRoundTrip)
{
    std::string all;
    // The string holds all 256 byte values, including NUL, which std::string keeps as an ordinary
    // character.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8(all);
    // Validity shows that no byte, undefined ones included, is copied through raw into the UTF-8
    // output.
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

TEST(Codepage1252, WhatThePageLacksBecomesAQuestionMark)
{
    // A missing character gives one '?' however many UTF-8 bytes it takes. A byte that is not
    // valid UTF-8 gives one '?' per byte, so the truncated pair below gives two.
    EXPECT_EQ(Utf8ToCp1252("a\xE2\x86\x92" "b"), "a?b");          // →
    EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80"), "?");              // emoji, one character
    EXPECT_EQ(Utf8ToCp1252("\xC4\x80"), "?");                      // Ā
    EXPECT_EQ(Utf8ToCp1252("x\xE7y"), "x?y");                      // not UTF-8: one per byte
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82"), "??");                     // cut short
}

TEST(Codepage1252, Utf8Validity)
{
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"Convtaux", true},
        {"Fran\xC3\xA7" "ais", true},
        {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true},       // U+10FFFF
        {"Fran\xE7" "ais", false},        // Windows-1252
        {"\x80", false},                  // lone continuation
        {"\xC0\xAF", false},              // overlong '/'
        {"\xE0\x80\xAF", false},          // overlong
        {"\xED\xA0\x80", false},          // surrogate
        {"\xF4\x90\x80\x80", false},      // above U+10FFFF
        {"\xE2\x82", false},              // cut short
        {"\xC3" "A", false},              // bad continuation
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

} // namespace
} // namespace convtaux::platform
