// The C entry point <convtaux/report.h>, through the shared libraries.
#include <convtaux/report.h>
#include <convtaux/status_record_codec.h>

#include "tests/support/scoped_temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace convtaux {
namespace {

// Encodes a record with the C++ codec and reads it back through the C decoder, so both sides must
// agree on every field. ObjectName is never assigned here, which shows that an unset field comes
// out as an empty string.
TEST(CRecordDecoder, DecodesEveryFieldWithTextsInUtf8)
{
    TPError rec{};
    rec.Enabled = 1;
    rec.TraceAll = 1;
    rec.Err2File = 0;
    rec.Code = 8;
    rec.SubCode = 0xBEEF;
    rec.ExeName.Assign("monprog");
    rec.ModuleName.Assign("U_TaskL");
    rec.CallPath.Assign("\\FInit\\PListTask");
    rec.ErrText.Assign("\xE9t\xE9 \x80");   // "été €" in Windows-1252
    const StatusRecordBytes bytes = EncodeStatusRecord(rec);

    convtaux_record decoded{};
    ASSERT_EQ(convtaux_decode_record(bytes.data(), bytes.size(), &decoded), 0);
    EXPECT_EQ(decoded.enabled, 1);
    EXPECT_EQ(decoded.trace_all, 1);
    EXPECT_EQ(decoded.err2file, 0);
    EXPECT_EQ(decoded.code, 8);
    EXPECT_EQ(decoded.sub_code, 0xBEEFu);
    EXPECT_STREQ(decoded.exe_name, "monprog");
    EXPECT_STREQ(decoded.module_name, "U_TaskL");
    EXPECT_STREQ(decoded.call_path, "\\FInit\\PListTask");
    // The stored bytes are Windows-1252, while this expected literal is UTF-8, so the check proves
    // the decoder converts the text rather than copying it.
    EXPECT_STREQ(decoded.err_text, "été €");
    EXPECT_STREQ(decoded.object_name, "");
}

// A corrupt length byte of 255 must be cut to 100, the field's capacity. Each euro sign also
// widens from one byte to three, so err_text has to hold 300 bytes plus its terminator.
TEST(CRecordDecoder, ClampsALengthByteOver100AndFitsHundredEuroSigns)
{
    TPError rec{};
    rec.ErrText.Assign(std::string(100, '\x80'));   // 100 euro signs: 300 UTF-8 bytes
    rec.ModuleName.Assign(std::string(100, 'm'));
    StatusRecordBytes bytes = EncodeStatusRecord(rec);
    bytes[214] = 255;                                // ModuleName's length byte, corrupt

    convtaux_record decoded{};
    ASSERT_EQ(convtaux_decode_record(bytes.data(), bytes.size(), &decoded), 0);
    // 100 signs times 3 bytes gives 300. A smaller count would mean the decoder cut the UTF-8 text
    // short.
    EXPECT_EQ(std::strlen(decoded.err_text), 300u);
    EXPECT_EQ(std::strlen(decoded.module_name), 100u);
}

TEST(CRecordDecoder, RefusesAWrongSizeOrNoPointer)
{
    const StatusRecordBytes bytes{};
    convtaux_record decoded{};
    // A size of 719 is one byte short. It and either null pointer all return the same negative
    // errno value.
    EXPECT_EQ(convtaux_record_size(), 720u);
    EXPECT_EQ(convtaux_decode_record(bytes.data(), 719, &decoded), -EINVAL);
    EXPECT_EQ(convtaux_decode_record(nullptr, 720, &decoded), -EINVAL);
    EXPECT_EQ(convtaux_decode_record(bytes.data(), 720, nullptr), -EINVAL);
}

// The code must fit 0..255, the sub-code 0..65535, and the fourth argument must not be negative.
// The folder staying empty shows that no refused call wrote a log file.
TEST(CReport, RefusesValuesOutOfRangeAndRecordsNothing)
{
    testing::ScopedTempFolder folder;
    EXPECT_EQ(convtaux_report(256, 0, "x", 0), -EINVAL);
    EXPECT_EQ(convtaux_report(-1, 0, "x", 0), -EINVAL);
    EXPECT_EQ(convtaux_report(8, 65536, "x", 0), -EINVAL);
    EXPECT_EQ(convtaux_report(8, -1, "x", 0), -EINVAL);
    EXPECT_EQ(convtaux_report(8, 2, "x", -1), -EINVAL);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// Without a collector the records go to the program's own log, one after
// the other; a null text is an empty one.
TEST(CReport, WithoutACollectorAppendsToTheProgramsLog)
{
    testing::ScopedTempFolder folder;
    ASSERT_EQ(convtaux_report(8, 2, "sauvegarde ratée", 0), 0);
    ASSERT_EQ(convtaux_report(0, 0, nullptr, 10), 0);

    // The log is expected inside the temporary folder, named after the test executable with a .LOG
    // suffix.
    std::ifstream log(folder.path() / "library_c_entry_test.LOG", std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(log), {}};
    // Two calls give exactly two records back to back, with nothing before or between them, so the
    // second starts at offset CONVTAUX_RECORD_SIZE.
    ASSERT_EQ(bytes.size(), 2u * CONVTAUX_RECORD_SIZE);
    convtaux_record first{}, second{};
    ASSERT_EQ(convtaux_decode_record(bytes.data(), CONVTAUX_RECORD_SIZE, &first), 0);
    ASSERT_EQ(convtaux_decode_record(bytes.data() + CONVTAUX_RECORD_SIZE, CONVTAUX_RECORD_SIZE, &second), 0);
    EXPECT_EQ(first.code, 8);
    EXPECT_EQ(first.sub_code, 2u);
    EXPECT_STREQ(first.err_text, "sauvegarde ratée");
    // A record made through this entry point carries the entry point's name as its module and the
    // running program's name as its exe.
    EXPECT_STREQ(first.module_name, "convtaux_report");
    EXPECT_STREQ(first.exe_name, "library_c_entry_test");
    EXPECT_EQ(second.code, 0);
    EXPECT_STREQ(second.err_text, "");
}

} // namespace
} // namespace convtaux
