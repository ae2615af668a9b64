// The public Windows-1252 conversions (<convtaux/codepage_1252.h>), through
// the shared diagnostics library: what a program needs to put UTF-8 text in
// a record and read it back.
#include <convtaux/codepage_1252.h>
#include <convtaux/status_record.h>
#include <convtaux/status_record_codec.h>

#include <gtest/gtest.h>

#include <string>

namespace convtaux {
namespace {

TEST(PublicCodepage1252, ConvertsBothWays)
{
    struct Case {
        std::string utf8;
        std::string cp1252;
    };
    const Case cases[] = {
        {"Création €", "Cr\xE9" "ation \x80"},
        {"œuvre — «été»", "\x9C" "uvre \x97 \xAB\xE9t\xE9\xBB"},
        {"", ""},
        {"ascii only", "ascii only"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.utf8;
    }
}

TEST(PublicCodepage1252, WhatTheCodePageCannotHoldBecomesAQuestionMark)
{
    EXPECT_EQ(Utf8ToCp1252("日本"), "??");
    EXPECT_EQ(Utf8ToCp1252("a\xFF" "b"), "a?b");   // not UTF-8
}

// Every byte, unassigned ones included, comes back from UTF-8 unchanged, as
// a record's text does when shown and stored again.
TEST(PublicCodepage1252, EveryByteSurvivesARoundTrip)
{
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        all += static_cast<char>(byte);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);

    TPError rec{};
    rec.ErrText.Assign(Utf8ToCp1252("disque plein à 100 %"));
    EXPECT_EQ(Cp1252ToUtf8(ShortStringText(rec.ErrText)), "disque plein à 100 %");
}

} // namespace
} // namespace convtaux
