// A status record as a journal entry and back: the fields, the priority of
// each status code, and records rebuilt from journalctl's export and JSON
// output byte for byte.
#include "diagnostics/journal_fields.h"
#include "diagnostics/journal_reader.h"
#include "diagnostics/log_listing.h"
#include <convtaux/status_record_codec.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace convtaux {
namespace {

// A record as the log holds them: Windows-1252 text, bytes left behind
// lengths, a written PtSubCode.
TPError SampleRecord(std::uint8_t code, std::uint16_t subCode)
{
    // Value-initialising and then filling with 0x5A leaves stale bytes behind every string's
    // length, so the encode and decode tests also check bytes that no field exposes.
    TPError rec{};
    std::memset(&rec, 0x5A, sizeof rec);   // stale bytes everywhere
    rec.Enabled = 1;
    rec.TraceAll = 0;
    rec.Err2File = 0;
    rec.Code = code;
    rec.SubCode = subCode;
    rec.PtSubCode = 0x12345678;
    rec.ModuleInfo.Assign("");
    rec.ExeName.Assign("PRIX\xC9T\xC9.EXE");        // PRIXÉTÉ.EXE
    rec.ModuleName.Assign("U_TaskL");
    rec.CallPath.Assign("\\PListTask\\_FInitFail");
    rec.ObjectName.Assign("TCTaskList");
    rec.ObjectInfo.Assign("");
    rec.ErrText.Assign("co\xFBt 5 \x80\nfin");        // coût 5 €, a line feed
    return rec;
}

// Splits each "NAME=value" at its first '='; a field emitted twice fails the expectation, and
// emplace keeps its first value. A field with no '=' gets npos + 1, which wraps to 0, so its whole
// text becomes the value.
std::map<std::string, std::string> ByName(const std::vector<std::string> &fields)
{
    std::map<std::string, std::string> named;
    for (const std::string &field : fields) {
        const std::size_t eq = field.find('=');
        EXPECT_TRUE(named.emplace(field.substr(0, eq), field.substr(eq + 1)).second) << "twice: " << field;
    }
    return named;
}

// Compares the encoded 720 bytes rather than the fields, so stale bytes past a length and damaged
// lengths must also come back unchanged.
bool SameBytes(const TPError &a, const TPError &b)
{
    return EncodeStatusRecord(a) == EncodeStatusRecord(b);
}

// MESSAGE doubles each backslash and writes the line feed as \x0A, while CONVTAUX_TEXT keeps the
// raw line feed. Both convert the Windows-1252 text to UTF-8, so 0xC9 becomes É and 0x80 becomes
// €.
TEST(JournalFields, EveryPartOfTheRecordHasItsField)
{
    const TPError rec = SampleRecord(3, 1);
    const auto fields = ByName(JournalFields(rec, {"2026-12-17T21:50:01.000001Z", "/srv/MSG_SERV.LOG"}));
    const std::map<std::string, std::string> expected = {
        {"MESSAGE", "PRIX\u00C9T\u00C9.EXE  U_TaskL  TCTaskList  \\\\PListTask\\\\_FInitFail  3  1  "
                    "co\u00FBt 5 \u20AC\\x0Afin"},
        {"PRIORITY", "3"},
        {"SYSLOG_IDENTIFIER", "convtaux"},
        {"CONVTAUX_CODE", "3"},
        {"CONVTAUX_SUB_CODE", "1"},
        {"CONVTAUX_EXE", "PRIX\u00C9T\u00C9.EXE"},
        {"CONVTAUX_MODULE", "U_TaskL"},
        {"CONVTAUX_OBJECT", "TCTaskList"},
        {"CONVTAUX_PROCEDURES", "\\PListTask\\_FInitFail"},
        {"CONVTAUX_TEXT", "co\u00FBt 5 \u20AC\nfin"},
        {"CONVTAUX_MODULE_INFO", ""},
        {"CONVTAUX_OBJECT_INFO", ""},
        {"CONVTAUX_ENABLED", "1"},
        {"CONVTAUX_TRACE_ALL", "0"},
        {"CONVTAUX_ERR2FILE", "0"},
        {"CONVTAUX_TIME", "2026-12-17T21:50:01.000001Z"},
        {"CONVTAUX_LOG", "/srv/MSG_SERV.LOG"},
    };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(fields.at(name), value) << name;
    // The one field not in the table is CONVTAUX_RECORD, whose hex content the next test checks.
    EXPECT_EQ(fields.size(), expected.size() + 1);   // and CONVTAUX_RECORD
    // The message is the listing's line without its index.
    EXPECT_EQ("0  " + fields.at("MESSAGE"), FormatAlignedListing({rec}).front());
}

TEST(JournalFields, TheRecordFieldRebuildsEveryByte)
{
    TPError rec = SampleRecord(10, 8);
    rec.CallPath.length = 200;   // a damaged length travels as it is
    const auto fields = ByName(JournalFields(rec, {}));
    const std::string &hex = fields.at("CONVTAUX_RECORD");
    // 1440 is two hexadecimal digits for each of the record's 720 bytes.
    ASSERT_EQ(hex.size(), 1440u);
    // Traced: 01 Enabled, 00 TraceAll, 00 Err2File, 0a Code 10, 08 00 SubCode 8 low byte first,
    // then two stale 0x5A bytes kept as they were.
    EXPECT_EQ(hex.substr(0, 16), "0100000a08005a5a");   // Enabled, TraceAll, Err2File, Code, SubCode, reserved
    const auto bytes = RecordFromHex(hex);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(SameBytes(DecodeStatusRecord(*bytes), rec));
}

// The expected priorities are syslog levels: 6 info, 5 notice, 4 warning, 3 error, 2 critical.
// Codes 4 and 255 are not in the library's set, and they get 3.
TEST(JournalFields, PriorityFollowsTheStatusCode)
{
    const struct {
        std::uint8_t code;
        int priority;
    } cases[] = {
        {0, 6},  {1, 5},  {2, 3}, {3, 3}, {6, 3}, {8, 2}, {10, 4},
        {4, 3},  {255, 3},   // codes the library never makes
    };
    for (const auto &c : cases)
        EXPECT_EQ(JournalPriority(c.code), c.priority) << "code " << int{c.code};
}

// The writer produces lowercase digits, and uppercase input is still accepted. Only exactly 1440
// digits pass: 1439 (first digit dropped), 1442 (two added) and 0 are refused, and so is a single
// non-hex digit at position 700.
TEST(JournalFields, HexadecimalOfAnyOtherLengthOrDigitIsRefused)
{
    const std::string good = RecordHex(EncodeStatusRecord(SampleRecord(2, 0)));
    std::string upper = good;
    for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(RecordFromHex(upper));
    EXPECT_FALSE(RecordFromHex(good.substr(1)));
    EXPECT_FALSE(RecordFromHex(good + "00"));
    EXPECT_FALSE(RecordFromHex(""));
    std::string bad = good;
    bad[700] = 'g';
    EXPECT_FALSE(RecordFromHex(bad));
}

TEST(JournalFields, TimeIsUtcWithMicroseconds)
{
    using namespace std::chrono;
    // Even at the epoch the time keeps six fractional digits and a trailing Z.
    EXPECT_EQ(JournalTime(system_clock::time_point{}), "1970-01-01T00:00:00.000000Z");
    EXPECT_EQ(JournalTime(system_clock::time_point{seconds{1797543555} + microseconds{435802}}),
              "2026-12-17T21:39:15.435802Z");
}

// journalctl -o export: text fields, binary fields (a value with a line
// feed), entries of other programs between ours.
std::string ExportEntry(const std::vector<std::pair<std::string, std::string>> &fields)
{
    // Builds one entry of journalctl's export format. A value without a line feed is written as
    // name=value and a newline. A value with one is written as a binary field: the name and a
    // newline, then the length as 8 bytes with the lowest byte first, then the raw value and a
    // newline. A blank line ends the entry.
    std::string out;
    for (const auto &[name, value] : fields) {
        if (value.find('\n') == std::string::npos) {
            out += name + "=" + value + "\n";
            continue;
        }
        out += name + "\n";
        std::uint64_t length = value.size();
        for (int i = 0; i < 8; ++i, length >>= 8)
            out += static_cast<char>(length & 0xFF);
        out += value + "\n";
    }
    return out + "\n";
}

// Entry numbers in the problems count from 0. The third entry carries the hex plus a line feed, so
// it is 1441 characters long and becomes problem "entry 2". The entry with no CONVTAUX_RECORD
// counts as skipped, and the problem entry is not counted there.
TEST(JournalReader, ExportOutputGivesTheRecordsInOrder)
{
    const TPError first = SampleRecord(3, 1);
    const TPError second = SampleRecord(8, 2);
    const std::string output =
        ExportEntry({{"__CURSOR", "s=1"}, {"MESSAGE", "a\nb"}, {"CONVTAUX_RECORD", RecordHex(EncodeStatusRecord(first))}})
        + ExportEntry({{"MESSAGE", "another program"}, {"_PID", "12"}})
        // A value sent with a line feed comes as a binary field.
        + ExportEntry({{"CONVTAUX_RECORD", RecordHex(EncodeStatusRecord(second)) + "\n"}, {"PRIORITY", "2"}})
        + ExportEntry({{"CONVTAUX_RECORD", RecordHex(EncodeStatusRecord(second))}, {"PRIORITY", "2"}});
    const JournalRecords got = ReadJournalRecords(output);
    ASSERT_EQ(got.records.size(), 2u);
    EXPECT_TRUE(SameBytes(got.records[0], first));
    EXPECT_TRUE(SameBytes(got.records[1], second));
    EXPECT_EQ(got.skipped, 1u);
    ASSERT_EQ(got.problems.size(), 1u);
    EXPECT_EQ(got.problems[0], "entry 2: CONVTAUX_RECORD is not 1440 hexadecimal digits");
}

// The last four bytes of binary are "\ny\n\n", so the second case leaves a value of one byte
// against a declared length of 3. In the third case the NUL in the literal ends the appended text
// after \x03, so fewer than the eight length bytes arrive. In every case the whole entry before
// the damage is still returned.
TEST(JournalReader, OutputCutShortKeepsTheWholeEntriesBeforeIt)
{
    const std::string entry = ExportEntry({{"CONVTAUX_RECORD", RecordHex(EncodeStatusRecord(SampleRecord(3, 1)))}});
    const std::string binary = ExportEntry({{"MESSAGE", "x\ny"}});
    const struct {
        const char *what;
        std::string output;
        const char *problem;
    } cases[] = {
        {"a text field without its line feed", entry + "MESSAGE=half", "entry 1: output cut short"},
        {"a binary field shorter than its length", entry + binary.substr(0, binary.size() - 4),
         "entry 1: field MESSAGE has a wrong length"},
        {"a binary length cut", entry + "MESSAGE\n\x03\x00", "entry 1: output cut short"},
    };
    for (const auto &c : cases) {
        const JournalRecords got = ReadJournalRecords(c.output);
        EXPECT_EQ(got.records.size(), 1u) << c.what;
        ASSERT_EQ(got.problems.size(), 1u) << c.what;
        EXPECT_EQ(got.problems[0], c.problem) << c.what;
    }
}

// The reader must step over JSON values of every kind: a byte array, a nested object holding null,
// string escapes with a surrogate pair, a number and a boolean. It must also accept pretty-printed
// entries that span several lines and json-seq lines that start with the 0x1e separator.
TEST(JournalReader, JsonOutputOfEveryShapeGivesTheRecords)
{
    const TPError rec = SampleRecord(6, 5);
    const std::string hex = RecordHex(EncodeStatusRecord(rec));
    const std::string line = "{\"MESSAGE\":[1,2,10],\"X\":{\"a\":[\"b\",null]},\"CONVTAUX_RECORD\":\"" + hex
                             + "\",\"T\":\"q\\\"\\u00e9\\ud83d\\ude00\",\"N\":12,\"B\":true}";
    const struct {
        const char *what;
        std::string output;
        std::size_t records;
    } cases[] = {
        {"json, two lines", line + "\n" + line + "\n", 2},
        {"json-pretty", "{\n\t\"CONVTAUX_RECORD\" : \"" + hex + "\",\n\t\"_PID\" : \"7\"\n}\n", 1},
        {"json-seq", "\x1e" + line + "\n\x1e" + line + "\n", 2},
        {"an entry of another program", "{\"MESSAGE\":\"hello\"}\n" + line + "\n", 1},
    };
    for (const auto &c : cases) {
        const JournalRecords got = ReadJournalRecords(c.output);
        EXPECT_TRUE(got.problems.empty()) << c.what << ": " << (got.problems.empty() ? "" : got.problems[0]);
        ASSERT_EQ(got.records.size(), c.records) << c.what;
        for (const TPError &r : got.records)
            EXPECT_TRUE(SameBytes(r, rec)) << c.what;
    }
    // The second line's string never closes; the first entry is kept and the broken one is
    // reported as entry 1, counting from 0.
    const JournalRecords broken = ReadJournalRecords(line + "\n{\"CONVTAUX_RECORD\":\"00\n");
    EXPECT_EQ(broken.records.size(), 1u);
    EXPECT_EQ(broken.problems, std::vector<std::string>{"entry 1: not a JSON object"});
}

TEST(JournalReader, EmptyOutputHasNoRecordsAndNoProblem)
{
    // Output made only of blank lines and spaces is not an error.
    for (const char *output : {"", "\n", "  \n\n"}) {
        const JournalRecords got = ReadJournalRecords(output);
        EXPECT_TRUE(got.records.empty());
        EXPECT_TRUE(got.problems.empty());
    }
}

} // namespace
} // namespace convtaux
