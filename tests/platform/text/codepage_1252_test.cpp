/*
 * Tests the conversions between UTF-8 and Windows-1252: a table of pairs that must convert both
 * ways, and a round trip of all 256 byte values. It also tests the '?' put in for text the code
 * page cannot hold or that is not UTF-8, the case-blind comparison of 1252 strings, and the UTF-8
 * well-formedness check.
 */
#include "platform/text/codepage_1252.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace convtaux::platform {
namespace {

struct CodecRow {
    std::string utf8;
    std::string cp1252;
};

class Cp1252Codec : public ::testing::TestWithParam<CodecRow> {};

TEST_P(Cp1252Codec, BothWays)
{
    EXPECT_EQ(Utf8ToCp1252(GetParam().utf8), GetParam().cp1252);
    // Each row is checked in both directions, so every row must map one-to-one.
    EXPECT_EQ(Cp1252ToUtf8(GetParam().cp1252), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Cp1252Codec,
    ::testing::Values(CodecRow{"", ""}, CodecRow{"U_TaskL", "U_TaskL"},
                      CodecRow{"Cr\xC3\xA9" "ation", "Cr\xE9" "ation"},                 // é
                      CodecRow{"\xE2\x82\xAC", "\x80"},                                  // €
                      CodecRow{"\xE2\x80\x9A\xC6\x92\xE2\x80\x9E", "\x82\x83\x84"},     // ‚ƒ„
                      CodecRow{"\xC5\x92\xC5\x93\xC5\xB8", "\x8C\x9C\x9F"},             // ŒœŸ
                      CodecRow{"\xE2\x84\xA2", "\x99"},                                  // ™
                      CodecRow{"\xC2\xA0\xC3\xBF", "\xA0\xFF"},                          // nbsp ÿ
                      CodecRow{"\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D",
                               "\x81\x8D\x8F\x90\x9D"}));                                // unassigned

TEST(Cp1252Codec, EveryByteSurvivesARoundTrip)
{
    std::string all;
    // All 256 values, the unassigned ones included, must come back unchanged after going to UTF-8
    // and back.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252Codec, WhatCannotBeHeldBecomesAQuestionMark)
{
    // A valid character with no 1252 byte gives one '?' however long its UTF-8, while each byte of
    // a malformed sequence gives its own, so the over-long pair gives two and the surrogate three.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"\xE6\x97\xA5", "?"},            // 日
        {"a\xF0\x9F\x98\x80z", "a?z"},    // emoji
        {"\xFF", "?"},                    // not UTF-8
        {"\xC3", "?"},                    // cut sequence
        {"\xC0\xAF", "??"},               // over-long '/'
        {"\xED\xA0\x80", "???"},          // surrogate
        {"\xC2\x80", "?"},                // U+0080 has no byte in 1252
    };
    for (const auto &[utf8, expected] : rows)
        EXPECT_EQ(Utf8ToCp1252(utf8), expected) << utf8;
}

TEST(Cp1252Codec, CaseIsIgnoredForLettersOnly)
{
    EXPECT_TRUE(Cp1252EqualIgnoringCase("MSG_SERV.EXE", "msg_serv.exe"));
    EXPECT_TRUE(Cp1252EqualIgnoringCase("\xC9T\xC9", "\xE9t\xE9"));   // ÉTÉ été
    EXPECT_TRUE(Cp1252EqualIgnoringCase("\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF"));
    // These pairs differ by 0x20 yet are not letters, so the comparison cannot fold every byte by
    // that offset.
    EXPECT_FALSE(Cp1252EqualIgnoringCase("\xD7", "\xF7"));             // × ÷
    EXPECT_FALSE(Cp1252EqualIgnoringCase("@", "`"));
    EXPECT_FALSE(Cp1252EqualIgnoringCase("abc", "abcd"));
}

TEST(Utf8Validity, WellFormedTextOnly)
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
    // Over-long forms, surrogates, code points above U+10FFFF, cut sequences and bad continuation
    // bytes are rejected; U+10FFFF itself is accepted.
    for (const auto &c : cases)
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

} // namespace
} // namespace convtaux::platform
