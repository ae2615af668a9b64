// Reading a log back from its end, and appending several records at once.
#include "diagnostics/log_file.h"

#include "diagnostics/log_reader.h"
#include "platform/posix/record_file.h"
#include "tests/diagnostics/log_test_files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace convtaux {
namespace {

namespace fs = std::filesystem;
using log_test::Bytes;
using log_test::ReadFile;
using log_test::ReportRecord;
using log_test::WriteFile;

// The texts of the last `count` records of `path`, oldest first.
std::vector<std::string> LastTexts(const fs::path &path, std::size_t count)
{
    std::vector<std::string> texts;
    for (const TPError &record : ReadLastLogRecords(path.string(), count))
        texts.emplace_back(record.ErrText.View());
    return texts;
}

TEST(ReadLastLogRecords, TheLastWholeRecordsPastTailAndFillers)
{
    test::TempFolder dir;
    const fs::path log = dir.path() / "last.LOG";
    using Texts = std::vector<std::string>;
    EXPECT_EQ(LastTexts(log, 1), Texts{});   // missing
    WriteFile(log, {});
    EXPECT_EQ(LastTexts(log, 1), Texts{});   // empty
    for (const char *text : {"a", "b", "c"})
        ASSERT_TRUE(AppendStatusRecordTo(log.string(), ReportRecord("P", text)));
    EXPECT_EQ(LastTexts(log, 2), (Texts{"b", "c"}));
    EXPECT_EQ(LastTexts(log, 9), (Texts{"a", "b", "c"}));
    EXPECT_EQ(LastTexts(log, 0), Texts{});
    EXPECT_EQ(ReadLastLogRecord(log.string())->ErrText.View(), "c");
    // A cut-short tail is no record; a filler record is skipped.
    Bytes bytes = ReadFile(log);
    bytes.resize(bytes.size() + 720, platform::kRecordFillerByte);
    bytes.resize(bytes.size() + 100, 7);
    WriteFile(log, bytes);
    EXPECT_EQ(LastTexts(log, 2), (Texts{"b", "c"}));
}

// A read that fails after the file opened: the reader stops with the typed
// error of that read, and ReadLogFile gives its words.  Reading
// /proc/self/mem at offset 0 (never mapped) fails with EIO.
TEST(LogReader, AFailedReadIsItsStatus)
{
    auto file = platform::InputFile::Open("/proc/self/mem");
    ASSERT_TRUE(file) << file.error().Describe();
    LogReader reader(std::move(*file));
    std::vector<TPError> block;
    EXPECT_FALSE(reader.ReadBlock(block));
    ASSERT_FALSE(reader.Status());
    EXPECT_EQ(reader.Status().error().code, EIO);
    EXPECT_EQ(reader.RecordsRead(), 0u);

    const LogContents log = ReadLogFile("/proc/self/mem");
    EXPECT_EQ(log.error, "Input/output error");
    EXPECT_TRUE(log.records.empty());
}

TEST(LogReader, AWholeReadIsASuccess)
{
    test::TempFolder dir;
    const fs::path log = dir.path() / "whole.LOG";
    ASSERT_TRUE(AppendStatusRecordTo(log.string(), ReportRecord("P", "a")));
    auto file = platform::InputFile::Open(log.string());
    ASSERT_TRUE(file);
    LogReader reader(std::move(*file));
    std::vector<TPError> block;
    EXPECT_TRUE(reader.ReadBlock(block));
    EXPECT_FALSE(reader.ReadBlock(block));
    EXPECT_TRUE(reader.Status());
    EXPECT_EQ(reader.RecordsRead(), 1u);
    EXPECT_EQ(ReadLogFile(log.string()).error, "");
}

// More records than one read brings: the records across the reads, in order.
TEST(ReadLastLogRecords, AcrossSeveralReads)
{
    test::TempFolder dir;
    const fs::path log = dir.path() / "long.LOG";
    std::vector<TPError> records;
    for (int i = 0; i < 400; ++i)
        records.push_back(ReportRecord("P", std::to_string(i)));
    std::size_t whole = 0;
    ASSERT_TRUE(AppendStatusRecordsWithReason(log.string(), records, whole));
    ASSERT_EQ(whole, records.size());
    const std::vector<std::string> last = LastTexts(log, 370);
    ASSERT_EQ(last.size(), 370u);
    for (std::size_t i = 0; i < last.size(); ++i)
        EXPECT_EQ(last[i], std::to_string(30 + i));
}

// A log of a terabyte (sparse): its last record is read from the end, not
// found by reading all that comes before it.
TEST(ReadLastLogRecords, AHugeLogIsReadFromItsEnd)
{
    test::TempFolder dir;
    const fs::path log = dir.path() / "huge.LOG";
    const std::uint64_t records = (std::uint64_t{1} << 40) / 720;
    {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        const bool sized = ::ftruncate(fd, static_cast<off_t>(records * 720)) == 0;
        ::close(fd);
        if (!sized)
            GTEST_SKIP() << "no sparse file of a terabyte here";
    }
    ASSERT_TRUE(AppendStatusRecordTo(log.string(), ReportRecord("P", "dernier")));
    EXPECT_EQ(LastTexts(log, 1), std::vector<std::string>{"dernier"});
}

// Several records at once: one after the other, in their order, each whole,
// also behind a cut-short tail.
TEST(AppendStatusRecordsWithReason, AppendsEveryRecordInOrder)
{
    test::TempFolder dir;
    const fs::path log = dir.path() / "batch.LOG";
    WriteFile(log, Bytes(1000, 7));   // a record and a cut-short one
    const std::vector<TPError> records{ReportRecord("P", "un"), ReportRecord("P", "deux"),
                                       ReportRecord("P", "trois")};
    std::size_t whole = 0;
    ASSERT_TRUE(AppendStatusRecordsWithReason(log.string(), records, whole));
    EXPECT_EQ(whole, 3u);
    EXPECT_EQ(fs::file_size(log), 4u * 720);
    EXPECT_EQ(LastTexts(log, 3), (std::vector<std::string>{"un", "deux", "trois"}));
}

} // namespace
} // namespace convtaux
