// The message server's log appender keeps its log open between batches: what
// happens to the file under the log's name meanwhile (moved away, removed,
// replaced by a link or by a file the user does not own, a tail left) is
// seen at the next batch, exactly as a fresh open would see it.
#include "diagnostics/log_file.h"

#include "tests/diagnostics/log_test_files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace convtaux {
namespace {

namespace fs = std::filesystem;
using log_test::Bytes;
using log_test::ReadFile;
using log_test::ReportRecord;
using log_test::WriteFile;

// One record's size on disk; the expected sizes below are counted in whole records.
constexpr std::size_t kRecord = kStatusRecordSize;

// One change made under the log's name between two batches; refusedWith is the errno the second
// Append must fail with.
struct Change {
    const char *what;
    std::function<void(const fs::path &log, const fs::path &folder)> apply;
    bool rootOnly;
    int refusedWith;            // 0: the next batch is written
    std::uintmax_t logAfter;    // the log's size after the next batch (when written)
};

TEST(StatusLogAppender, EachBatchFindsTheLogAsAFreshOpenWould)
{
    const Bytes victim(100, 0x5A);
    // Expected sizes: an untouched log grows to three records; a moved or removed log is created
    // fresh holding only the new record; with a 100-byte tail it ends at three whole records, so
    // the tail does not stay in front of the new record.
    const std::vector<Change> changes{
        {"nothing", [](const fs::path &, const fs::path &) {}, false, 0, 3 * kRecord},
        {"moved away (rotated)",
         [](const fs::path &log, const fs::path &folder) { fs::rename(log, folder / "old.LOG"); }, false, 0,
         kRecord},
        {"removed", [](const fs::path &log, const fs::path &) { fs::remove(log); }, false, 0, kRecord},
        {"a tail left by a writer that stopped",
         [](const fs::path &log, const fs::path &) {
             Bytes bytes = ReadFile(log);
             bytes.resize(bytes.size() + 100, 0x11);
             WriteFile(log, bytes);
         },
         false, 0, 3 * kRecord},
        {"replaced by a symbolic link",
         [&](const fs::path &log, const fs::path &folder) {
             // The link points at a file of 0x5A bytes, which a refused write must leave as it
             // was.
             WriteFile(folder / "victim", victim);
             fs::remove(log);
             fs::create_symlink(folder / "victim", log);
         },
         false, ELOOP, 0},
        {"given a second name",
         [](const fs::path &log, const fs::path &folder) { fs::create_hard_link(log, folder / "second"); }, false,
         ELOOP, 0},
        {"replaced by another user's file",
         [&](const fs::path &log, const fs::path &) {
             fs::remove(log);
             WriteFile(log, victim);
             fs::permissions(log, fs::perms(0666));
             // Changing the owner needs root, which is why this row is rootOnly.
             ASSERT_EQ(::chown(log.c_str(), 65534, 65534), 0);
         },
         true, ELOOP, 0},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        // Without root such rows are skipped rather than failed.
        if (change.rootOnly && ::geteuid() != 0)
            continue;
        test::TempFolder folder;
        const fs::path log = folder.path() / "MSG_SERV.LOG";
        // A fresh appender per row, so each change meets an appender that has already written and
        // still holds the log open.
        StatusLogAppender appender(log.string());
        const std::vector<TPError> first{ReportRecord("A", "1"), ReportRecord("A", "2")};
        std::size_t whole = 0;
        ASSERT_TRUE(appender.Append(first, whole));
        ASSERT_EQ(whole, 2u);

        change.apply(log, folder.path());
        // For a symbolic link the bytes are read at its target, the file a write through the link
        // would change.
        const Bytes before = fs::is_symlink(log) ? ReadFile(folder.path() / "victim") : ReadFile(log);
        const std::vector<TPError> next{ReportRecord("B", "3")};
        const auto appended = appender.Append(next, whole);
        if (change.refusedWith != 0) {
            ASSERT_FALSE(appended);
            EXPECT_EQ(appended.error().code, change.refusedWith);
            // A refused batch counts zero whole records and leaves the bytes under the name, or at
            // the link's target, unchanged.
            EXPECT_EQ(whole, 0u);
            EXPECT_EQ(fs::is_symlink(log) ? ReadFile(folder.path() / "victim") : ReadFile(log), before);
            continue;
        }
        ASSERT_TRUE(appended) << appended.error().Describe();
        EXPECT_EQ(whole, 1u);
        const Bytes after = ReadFile(log);
        ASSERT_EQ(after.size(), change.logAfter);
        // The new record is the last one, whole.
        const Bytes expected(reinterpret_cast<const unsigned char *>(&next[0]),
                             reinterpret_cast<const unsigned char *>(&next[0]) + kRecord);
        // A record on disk is the TPError's first kRecord bytes, so the file's last kRecord bytes
        // must equal them.
        EXPECT_EQ(Bytes(after.end() - static_cast<std::ptrdiff_t>(kRecord), after.end()), expected);
        // Only the moved-away row leaves old.LOG; its two records must stay untouched by the batch
        // written to the new file.
        if (fs::exists(folder.path() / "old.LOG")) {
            EXPECT_EQ(fs::file_size(folder.path() / "old.LOG"), 2 * kRecord);   // left as it was
        }
    }
}

TEST(StatusLogAppender, AfterARefusalTheLogIsTakenAgainOnceItIsRight)
{
    test::TempFolder folder;
    const fs::path log = folder.path() / "MSG_SERV.LOG";
    StatusLogAppender appender(log.string());
    const std::vector<TPError> one{ReportRecord("A", "1")};
    std::size_t whole = 0;
    ASSERT_TRUE(appender.Append(one, whole));
    // A second name makes the next batch refused; once it is removed the same appender writes
    // again, and a size of two records shows the refused batch added nothing.
    fs::create_hard_link(log, folder.path() / "second");
    EXPECT_FALSE(appender.Append(one, whole));
    fs::remove(folder.path() / "second");
    ASSERT_TRUE(appender.Append(one, whole));
    EXPECT_EQ(fs::file_size(log), 2 * kRecord);
}

} // namespace
} // namespace convtaux
