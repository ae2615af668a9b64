/*
 * Tests ProfileDocument, which parses a sectioned key=value settings text, answers lookups and
 * rewrites single keys while keeping every other byte. Reading is checked case by case on small
 * texts. Writing is checked against whole expected texts, including line endings and quoting, and
 * through a run of edits compared after each step with a fresh parse, so the document's own index
 * must follow its edits. Further tests cover Windows-1252 and UTF-16 files as DetectProfileForm
 * sees them, and which section names, key names and values may be written.
 */
#include "platform/text/profile_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>

namespace convtaux::platform {
namespace {

struct ReadCase {
    const char *what;
    std::string text;
    const char *section;
    const char *key;
    std::optional<std::string> expected;
};

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, FindsTheValue)
{
    const ReadCase &c = GetParam();
    SCOPED_TRACE(c.what);
    // An absent key gives nullopt while an empty value gives an empty string, and the cases rely
    // on that difference.
    EXPECT_EQ(ProfileDocument::Parse(c.text).Value(c.section, c.key), c.expected);
}

// Names match in any case; blanks around names and values are trimmed and then one matching pair
// of quotes is stripped, so K= "  Francs  " keeps its inner blanks; a line whose first non-blank
// is ';' is a comment, but ';' later in a value is text; the first key wins even across separate
// sections of one name; a value stops at a NUL or a lone CR.
INSTANTIATE_TEST_SUITE_P(
    Semantics, ProfileRead,
    ::testing::Values(
        ReadCase{"names without regard to case", "[PARAM]\nlabeldevise=X\n", "Param", "LabelDevise", "X"},
        ReadCase{"blanks around the value", "[Param]\nK =  \t Mark ALLEMAND \t \n", "Param", "K", "Mark ALLEMAND"},
        ReadCase{"blanks around the name", "[Param]\n  \tK\t = v\n", "Param", "K", "v"},
        ReadCase{"blanks inside the brackets", "  [ Param ]  \nK=v\n", "Param", "K", "v"},
        ReadCase{"double quotes stripped, blanks kept", "[Param]\nK= \"  Francs  \" \n", "Param", "K", "  Francs  "},
        ReadCase{"single quotes stripped", "[Param]\nK='x'\n", "Param", "K", "x"},
        ReadCase{"only one pair", "[Param]\nK=\"\"x\"\"\n", "Param", "K", "\"x\""},
        ReadCase{"quotes that do not match stay", "[Param]\nK=\"x'\n", "Param", "K", "\"x'"},
        ReadCase{"a lone quote stays", "[Param]\nK=\"\n", "Param", "K", "\""},
        ReadCase{"quotes inside stay", "[Param]\nK=a \"b\" c\n", "Param", "K", "a \"b\" c"},
        ReadCase{"empty quotes", "[Param]\nK=\"\"\n", "Param", "K", ""},
        ReadCase{"comment lines are skipped", "[Param]\n;K=A\nK=B\n", "Param", "K", "B"},
        ReadCase{"indented comment", "[Param]\n  ; K=A\n", "Param", "; K", std::nullopt},
        ReadCase{"';' inside a value is text", "[Param]\nK=A ; B\n", "Param", "K", "A ; B"},
        ReadCase{"first of duplicate keys wins", "[Param]\nK=A\nk=B\n", "Param", "K", "A"},
        ReadCase{"sections of one name read as one", "[Param]\nA=1\n[Other]\nK=2\n[param]\nK=3\n", "Param", "K", "3"},
        ReadCase{"first key across duplicate sections", "[Param]\nK=1\n[param]\nK=2\n", "Param", "K", "1"},
        ReadCase{"a key of another section", "[Other]\nK=A\n[Param]\n", "Param", "K", std::nullopt},
        ReadCase{"a key before any section", "K=A\n[Param]\n", "Param", "K", std::nullopt},
        ReadCase{"missing key", "[Param]\nA=1\n", "Param", "K", std::nullopt},
        ReadCase{"empty file", "", "Param", "K", std::nullopt},
        ReadCase{"empty value", "[Param]\nK=\n", "Param", "K", ""},
        ReadCase{"'=' inside the value", "[Param]\nK=a=b\n", "Param", "K", "a=b"},
        ReadCase{"CRLF line endings", "[Param]\r\nK=v\r\nL=w\r\n", "Param", "K", "v"},
        ReadCase{"no line ending at the end", "[Param]\nK=v", "Param", "K", "v"},
        ReadCase{"line without '='", "[Param]\nK\nK=v\n", "Param", "K", "v"},
        ReadCase{"UTF-8 byte order mark", "\xEF\xBB\xBF[Param]\nK=v\n", "Param", "K", "v"},
        ReadCase{"text after the bracket", "[Param] ; main\nK=v\n", "Param", "K", "v"},
        ReadCase{"a value ends at a NUL", std::string("[Param]\nK=Mark\0 junk\nL=2\n", 25), "Param", "K", "Mark"},
        ReadCase{"a NUL does not end the file", std::string("[Param]\nK=\0\nL=2\n", 16), "Param", "L", "2"},
        ReadCase{"a last line ending in a lone CR", "[Param]\nK=v\r", "Param", "K", "v"},
        ReadCase{"a header ending in a lone CR", "[Param]\r", "Param", "K", std::nullopt},
        ReadCase{"a value ends at a CR inside the line", "[Param]\nK=a\rb\n", "Param", "K", "a"}),
    [](const auto &testInfo) { return "Case" + std::to_string(testInfo.index); });

// A file edited by hand: comments, blank lines, other sections, CRLF.
const std::string kFixture =
    "; Convtaux settings\r\n"
    "\r\n"
    "[Fenetre]\r\n"
    "Left=196\r\n"
    "\r\n"
    "[Param]\r\n"
    "; label of the main currency\r\n"
    "  labeldevise = Francs FRANCAIS\r\n"
    "FFTaux=6.55957\r\n"
    "\r\n"
    "; the end\r\n"
    "[Autre]\r\n"
    "LabelDevise=untouched\r\n";

struct WriteCase {
    const char *section;
    const char *key;
    const char *value;
    std::string expected;
};

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyThatKey)
{
    const WriteCase &c = GetParam();
    // Every case starts from the same hand-edited text, so the expected text shows exactly what
    // one change touches.
    ProfileDocument doc = ProfileDocument::Parse(kFixture);
    doc.SetValue(c.section, c.key, c.value);
    EXPECT_EQ(doc.Text(), c.expected);
    // The new value must read back from the same document, with no fresh parse.
    EXPECT_EQ(doc.Value(c.section, c.key), c.value);
}

// A replaced value keeps the line's indentation and the blank before '=' but not the blanks after
// it; PARAM writes into [Param]; a new key follows the section's last key line, ahead of its blank
// line and comment; an unknown section is appended; a value with outer blanks, which reading would
// trim, is quoted.
INSTANTIATE_TEST_SUITE_P(
    Fixture, ProfileWrite,
    ::testing::Values(
        // An existing key: only what follows its '=' changes.
        WriteCase{"Param", "LabelDevise", "Mark ALLEMAND",
                  "; Convtaux settings\r\n"
                  "\r\n"
                  "[Fenetre]\r\n"
                  "Left=196\r\n"
                  "\r\n"
                  "[Param]\r\n"
                  "; label of the main currency\r\n"
                  "  labeldevise =Mark ALLEMAND\r\n"
                  "FFTaux=6.55957\r\n"
                  "\r\n"
                  "; the end\r\n"
                  "[Autre]\r\n"
                  "LabelDevise=untouched\r\n"},
        // A new key goes after the section's last key, before its blank line.
        WriteCase{"PARAM", "DevDestTaux", "0",
                  "; Convtaux settings\r\n"
                  "\r\n"
                  "[Fenetre]\r\n"
                  "Left=196\r\n"
                  "\r\n"
                  "[Param]\r\n"
                  "; label of the main currency\r\n"
                  "  labeldevise = Francs FRANCAIS\r\n"
                  "FFTaux=6.55957\r\n"
                  "DevDestTaux=0\r\n"
                  "\r\n"
                  "; the end\r\n"
                  "[Autre]\r\n"
                  "LabelDevise=untouched\r\n"},
        // A new section goes at the end.
        WriteCase{"Neuf", "Cle", "valeur",
                  kFixture + "[Neuf]\r\nCle=valeur\r\n"},
        // A value that reading would change is quoted.
        WriteCase{"Fenetre", "Top", " 103 ",
                  "; Convtaux settings\r\n"
                  "\r\n"
                  "[Fenetre]\r\n"
                  "Left=196\r\n"
                  "Top=\" 103 \"\r\n"
                  "\r\n"
                  "[Param]\r\n"
                  "; label of the main currency\r\n"
                  "  labeldevise = Francs FRANCAIS\r\n"
                  "FFTaux=6.55957\r\n"
                  "\r\n"
                  "; the end\r\n"
                  "[Autre]\r\n"
                  "LabelDevise=untouched\r\n"}),
    [](const auto &testInfo) { return "Case" + std::to_string(testInfo.index); });

TEST(ProfileWriteEdges, NewFilesAndLineEndings)
{
    const struct {
        std::string before;
        std::string after;
    } cases[] = {
        {"", "[Param]\nK=v\n"},
        {"[Param]", "[Param]\nK=v\n"},                          // header without line ending
        {"[Other]\nA=1", "[Other]\nA=1\n[Param]\nK=v\n"},
        {"[Param]\r\nA=1", "[Param]\r\nA=1\r\nK=v\r\n"},         // the file's own ending
        {"[Param]\nA=1\r\n", "[Param]\nA=1\r\nK=v\n"},           // the first ending wins
        {"\xEF\xBB\xBF[Param]\n", "\xEF\xBB\xBF[Param]\nK=v\n"},
        {"[Param]\nK=old\nK=second\n", "[Param]\nK=v\nK=second\n"},
        {"[Param]\n;K=commented\n", "[Param]\nK=v\n;K=commented\n"},
        {"[Param]\nA=1\r", "[Param]\nA=1\r\nK=v\n"},                // a lone CR becomes CRLF
        {"[Param]\nK=old\r", "[Param]\nK=v\r"},                       // replaced in place
        {"[Param]\r", "[Param]\r\nK=v\n"},
        {std::string("[Param]\nK=a\0b\n", 14), "[Param]\nK=v\n"},   // the whole old value goes
    };
    // New lines take the file's first line ending, or LF when it has none, and an unended last
    // line gains one first; only the first duplicate is replaced; a key goes right after a header
    // even before a commented copy; a replaced line keeps its own ending, even a lone CR; and the
    // old value goes through its NUL to the line end.
    for (const auto &c : cases) {
        ProfileDocument doc = ProfileDocument::Parse(c.before);
        doc.SetValue("Param", "K", "v");
        EXPECT_EQ(doc.Text(), c.after) << ::testing::PrintToString(c.before);
    }
}

TEST(ProfileWriteEdges, EveryValueReadsBackAsWritten)
{
    // Outer blanks, quotes, '=', ';' and brackets must all be written so that reading returns the
    // value unchanged.
    for (const char *value : {"", " x", "x ", "\t", "\"x\"", "'x'", "\"x'", "\"", "a \"b\" c",
                              "Fran\xC3\xA7" "ais", "a=b", "; x", "[x]"}) {
        ProfileDocument doc = ProfileDocument::Parse("[Param]\nK=old\n");
        doc.SetValue("Param", "K", value);
        // A second set of the same key must replace the line, not add one.
        doc.SetValue("Param", "K", value);  // twice: still one line
        const std::string text = doc.Text();
        EXPECT_EQ(ProfileDocument::Parse(text).Value("Param", "K"), value)
            << ::testing::PrintToString(std::string(value));
        // Two newlines: the header line and the single key line.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    }
}

// Many changes in a row, across sections of one name, new sections and a
// last line without ending: every value reads as a fresh parse of the text
// reads it, so the section index stays in step with the text.
TEST(ProfileWriteEdges, ChangesKeepTheDocumentConsistent)
{
    // [a] is the same section as [A], and the last line has no ending.
    ProfileDocument doc = ProfileDocument::Parse("; top\n[A]\nx=1\n[B]\n[a]\ny=2\n\n[C]\nz=3");
    const std::tuple<const char *, const char *, const char *> edits[] = {
        {"A", "x", "long value number one"}, {"B", "new", "b"}, {"A", "y", "two"},
        {"C", "z", ""},   {"C", "w", "after the last line"}, {"D", "d", "appended"},
        {"a", "n", " quoted "}, {"B", "new", "b2"}, {"D", "e", "second"}, {"A", "x", "1"},
    };
    for (const auto &[section, key, value] : edits) {
        doc.SetValue(section, key, value);
        // After each edit every key is read both from the edited document and from a fresh parse
        // of its text; a mismatch means the index has drifted from the text.
        const ProfileDocument fresh = ProfileDocument::Parse(doc.Text());
        for (const auto &[s2, k2, v2] : edits) {
            EXPECT_EQ(doc.Value(s2, k2), fresh.Value(s2, k2)) << section << "/" << key << " then " << s2 << "/" << k2;
        }
        EXPECT_EQ(doc.Value(section, key), value);
    }
    // The new key n lands in the first section named A, just after x; y is changed where it stands
    // in [a]; z's line gains an ending before w follows; and D is appended as a new section.
    EXPECT_EQ(doc.Text(), "; top\n[A]\nx=1\nn=\" quoted \"\n[B]\nnew=b2\n[a]\ny=two\n\n[C]\nz=\n"
                          "w=after the last line\n[D]\nd=appended\ne=second\n");
}

// Names and values of Windows-1252 lines are found and read as UTF-8 text;
// a change writes that line alone and leaves every other byte.
TEST(ProfileEncodings, Windows1252LinesMatchAndStay)
{
    const std::string text = "[M\xE9" "daille]\nTitre=Or\n[Param]\nCl\xE9=\xE9t\xE9\n";
    ProfileDocument doc = ProfileDocument::Parse(text);
    // A byte that is not valid UTF-8 marks the file as Windows-1252; names and values are then
    // compared and returned as UTF-8.
    EXPECT_TRUE(doc.Form().windows1252);
    EXPECT_EQ(doc.Value("m\xC3\xA9" "daille", "titre"), "Or");
    EXPECT_EQ(doc.Value("Param", "Cl\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
    // A value 1252 can hold is written back in 1252, so the euro sign becomes one byte.
    doc.SetValue("Param", "Cl\xC3\xA9", "Hiver \xE2\x82\xAC");
    EXPECT_EQ(doc.Text(), "[M\xE9" "daille]\nTitre=Or\n[Param]\nCl\xE9=Hiver \x80\n");
    // A value 1252 cannot hold: the key's line goes in UTF-8, key and all.
    doc.SetValue("Param", "Cl\xC3\xA9", "\xE6\x97\xA5");
    EXPECT_EQ(doc.Text(), "[M\xE9" "daille]\nTitre=Or\n[Param]\nCl\xC3\xA9=\xE6\x97\xA5\n");
    EXPECT_EQ(doc.Value("Param", "Cl\xC3\xA9"), "\xE6\x97\xA5");
    // A new section in a 1252 file: its header in 1252 too, and found again.
    doc.SetValue("\xC3\x89t\xC3\xA9", "K", "1");
    EXPECT_EQ(doc.Text(), "[M\xE9" "daille]\nTitre=Or\n[Param]\nCl\xC3\xA9=\xE6\x97\xA5\n[\xC9t\xE9]\nK=1\n");
    // The name in another case still finds the 1252 header, and key k replaces K rather than
    // adding a line.
    doc.SetValue("\xC3\x89T\xC3\xA9", "k", "2");
    EXPECT_EQ(doc.Text(), "[M\xE9" "daille]\nTitre=Or\n[Param]\nCl\xC3\xA9=\xE6\x97\xA5\n[\xC9t\xE9]\nK=2\n");
}

TEST(ProfileEncodings, TheFileFormIsRecognised)
{
    const struct {
        std::string bytes;
        ProfileEncoding encoding;
        std::size_t mark;
        bool windows1252;
    } cases[] = {
        {"", ProfileEncoding::EightBit, 0, false},
        {"[P]\nK=\xC3\xA9\n", ProfileEncoding::EightBit, 0, false},
        {"[P]\nK=\xE9\n", ProfileEncoding::EightBit, 0, true},
        {"\xEF\xBB\xBF[P]\nK=\xE9\n", ProfileEncoding::EightBit, 3, false},  // the mark says UTF-8
        {std::string("[P]\nK=Ecu\0junk\n", 15), ProfileEncoding::EightBit, 0, false},
        {"\xFF\xFE[\0", ProfileEncoding::Utf16LittleEndian, 2, false},
        {"\xFE\xFF\0[", ProfileEncoding::Utf16BigEndian, 2, false},
        {std::string("[\0P\0]\0\n\0", 8), ProfileEncoding::Utf16LittleEndian, 0, false},
        {std::string("\0[\0P\0]\0\n", 8), ProfileEncoding::Utf16BigEndian, 0, false},
        {std::string("[\0\xE9\0\0\x4E]\0\r\0\n\0", 12), ProfileEncoding::Utf16LittleEndian, 0, false},  // [é一]
    };
    // A UTF-8 mark gives a markLength of 3 and keeps windows1252 false even with a later invalid
    // byte; either UTF-16 mark gives 2; without a mark, both UTF-16 byte orders are still told
    // apart, and valid UTF-8 is never taken for 1252.
    for (const auto &c : cases) {
        const ProfileForm form = DetectProfileForm(c.bytes);
        EXPECT_EQ(form.encoding, c.encoding) << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(form.markLength, c.mark) << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(form.windows1252, c.windows1252) << ::testing::PrintToString(c.bytes);
    }
}

TEST(ProfileNames, WhatCanBeWritten)
{
    EXPECT_TRUE(IsValidSectionName("Param"));
    EXPECT_TRUE(IsValidKeyName("LabelDevise"));
    EXPECT_TRUE(IsValidKeyName("Cl\xC3\xA9"));
    // Section names may not be empty, have outer blanks, span lines, hold ']' or bytes that are
    // not UTF-8.
    for (const char *bad : {"", " Param", "Param ", "Pa\nram", "Pa]ram", "Pa\xE9"})
        EXPECT_FALSE(IsValidSectionName(bad)) << bad;
    // Key names also refuse a tab or CR, an '=', and a leading ';' or '['.
    for (const char *bad : {"", " K", "K\t", "K\r", "K=1", ";K", "[K", "\xE9"})
        EXPECT_FALSE(IsValidKeyName(bad)) << bad;
    // Values may hold '=', ';', quotes and outer blanks, but no line break, NUL or invalid UTF-8.
    EXPECT_TRUE(IsValidProfileValue(""));
    EXPECT_TRUE(IsValidProfileValue(" a=b; \"c\" "));
    EXPECT_FALSE(IsValidProfileValue("a\nb"));
    EXPECT_FALSE(IsValidProfileValue("a\rb"));
    EXPECT_FALSE(IsValidProfileValue(std::string("a\0b", 3)));
    EXPECT_FALSE(IsValidProfileValue("Fran\xE7" "ais"));
}

} // namespace
} // namespace convtaux::platform
