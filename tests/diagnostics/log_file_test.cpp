/*
 * Tests the writer of the program's status log, which keeps 720-byte records back to back. The
 * tests cover how FForceExt builds the log name, where FWriteErrFile puts a new record, and which
 * message it shows through the message handler when it fails. They also check that links, second
 * names, files of other users and non-regular files are refused, that the bytes match a golden
 * layout, how the write lock behaves, and that concurrent writers leave no torn record.
 * ScopedLogFolder sends the writer's files to a temporary folder, and ScopedLogFiles with
 * FakeLogFiles captures what the writer hands to Append without touching the disk.
 */
#include "diagnostics/log_file.h"

#include "diagnostics/log_reader.h"
#include <convtaux/status_dispatch.h>
#include <convtaux/message_handler.h>
#include "tests/support/child_process.h"
#include "tests/diagnostics/log_test_files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace convtaux {
namespace {

namespace fs = std::filesystem;
using log_test::Bytes;
using log_test::ReadFile;
using log_test::ReportRecord;
using log_test::WriteFile;

// A fresh temporary folder that holds the program's log files for the
// lifetime of the object; the current folder is left alone.
class ScopedLogFolder {
public:
    const fs::path &path() const { return folder_.path(); }

private:
    // The members are built in order: the folder first, then the log files inside it, then the
    // scope that installs them. They are destroyed in reverse, so the writer is switched away
    // before its folder is removed.
    test::TempFolder folder_;
    LogFolder files_{folder_.path()};
    ScopedLogFiles use_{files_};
};

// ---- FForceExt ------------------------------------------------------------

struct ForceExtRow {
    std::string name;
    std::uint16_t maxLen;
    std::string ext;
    bool expectedResult;
    std::string expectedName;
};

class FForceExtTable : public ::testing::TestWithParam<ForceExtRow> {};

TEST_P(FForceExtTable, Result)
{
    const ForceExtRow &row = GetParam();
    std::string name = row.name;
    EXPECT_EQ(FForceExt(name, row.maxLen, row.ext), row.expectedResult);
    EXPECT_EQ(name, row.expectedName);
}

// In these rows the text after the last dot is replaced only when it is exactly three characters
// long: "X.C" and "DATA.HTML" get ".LOG" added instead. The extension is cut to three characters
// ("LOGFILE" gives "LOG"), and a shorter one is kept. The result must be shorter than maxLen: 251
// n's plus ".LOG" is 255 and fits 256, while 252 plus 4 is 256 and is refused. "PROG.LOG" is 8
// long, so it fits maxLen 9 but not 8. On refusal the name is left unchanged.
INSTANTIATE_TEST_SUITE_P(
    Rows, FForceExtTable,
    ::testing::Values(
        ForceExtRow{"NAME.EXE", 256, "LOG", true, "NAME.LOG"},
        ForceExtRow{"name.exe", 256, "LOG", true, "name.LOG"},
        ForceExtRow{"A.B.EXE", 256, "LOG", true, "A.B.LOG"},
        ForceExtRow{"PROG", 256, "LOG", true, "PROG.LOG"},
        ForceExtRow{"convtaux", 256, "LOG", true, "convtaux.LOG"},
        ForceExtRow{"DATA.HTML", 256, "LOG", true, "DATA.HTML.LOG"},
        ForceExtRow{"X.C", 256, "LOG", true, "X.C.LOG"},
        ForceExtRow{".EXE", 256, "LOG", true, ".LOG"},
        ForceExtRow{"AB", 256, "LOG", true, "AB.LOG"},
        ForceExtRow{"", 256, "LOG", true, ".LOG"},
        ForceExtRow{"NAME.EXE", 256, "LOGFILE", true, "NAME.LOG"},
        ForceExtRow{"NAME.EXE", 256, "LG", true, "NAME.LG"},
        ForceExtRow{"NAME.EXE", 256, "", true, "NAME."},
        ForceExtRow{"PROG", 256, "", true, "PROG."},
        ForceExtRow{std::string(251, 'n'), 256, "LOG", true, std::string(251, 'n') + ".LOG"},
        ForceExtRow{std::string(252, 'n'), 256, "LOG", false, std::string(252, 'n')},
        ForceExtRow{std::string(251, 'n') + ".EXE", 256, "LOG", true, std::string(251, 'n') + ".LOG"},
        ForceExtRow{"PROG", 9, "LOG", true, "PROG.LOG"},
        ForceExtRow{"PROG", 8, "LOG", false, "PROG"},
        ForceExtRow{"PROG", 0, "LOG", false, "PROG"}));

// ---- positions and failures -------------------------------------------------

TEST(FWriteErrFile, NewFileHoldsExactlyTheRecord)
{
    ScopedLogFolder dir;
    ASSERT_TRUE(FWriteErrFile(ReportRecord("PROG.EXE", "un")));
    // A fresh log holds one record of exactly 720 bytes and nothing else.
    EXPECT_EQ(fs::file_size(dir.path() / "PROG.LOG"), 720u);
}

struct PositionRow {
    std::size_t existingSize;
    std::size_t expectedStart;
};

class FWriteErrFilePosition : public ::testing::TestWithParam<PositionRow> {};

// The new record starts at the largest multiple of 720 that is not above the old size, and it
// writes over any partial tail. For example, 1000 bytes put the record at 720 and make the file
// 1440 bytes long, while 2159 bytes put it at 1440.
TEST_P(FWriteErrFilePosition, NewRecordFollowsTheLastWholeRecord)
{
    ScopedLogFolder dir;
    const fs::path log = dir.path() / "convtaux.LOG";
    Bytes existing(GetParam().existingSize);
    // The repeating seven-byte pattern makes shifted or lost bytes visible in the comparison.
    for (std::size_t i = 0; i < existing.size(); ++i)
        existing[i] = static_cast<unsigned char>(0xA0 + i % 7);
    WriteFile(log, existing);

    ASSERT_TRUE(FWriteErrFile(ReportRecord("convtaux", "position")));

    const Bytes after = ReadFile(log);
    const std::size_t start = GetParam().expectedStart;
    ASSERT_EQ(after.size(), std::max(start + 720, existing.size()));
    EXPECT_TRUE(std::equal(existing.begin(), existing.begin() + static_cast<long>(start), after.begin()));
    EXPECT_EQ(after[start + 3], 3);          // Code
    EXPECT_EQ(after[start + 113], 8);        // length of ExeName
    // The ErrText characters start at offset 619, just after its length byte at 618.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&after[start + 619]), 8), "position");
}

INSTANTIATE_TEST_SUITE_P(Sizes, FWriteErrFilePosition,
                         ::testing::Values(PositionRow{0, 0}, PositionRow{719, 0}, PositionRow{720, 720},
                                           PositionRow{1000, 720}, PositionRow{1440, 1440},
                                           PositionRow{2159, 1440}));

// For its lifetime, records every message the writer asks to show and answers Ok. The tests expect
// exactly one message for each failed write.
struct FailureCapture {
    std::vector<platform::MessageRequest> seen;
    platform::ScopedMessageHandler handler{[this](const platform::MessageRequest &r) {
        seen.push_back(r);
        return platform::MessageAnswer::Ok;
    }};
};

TEST(FWriteErrFile, AFolderInTheWayCannotBeCreated)
{
    ScopedLogFolder dir;
    // A folder under the log's name cannot be opened as the log, so the creation message is
    // expected.
    fs::create_directory(dir.path() / "PROG.LOG");
    FailureCapture capture;
    EXPECT_FALSE(FWriteErrFile(ReportRecord("PROG", "x")));
    ASSERT_EQ(capture.seen.size(), 1u);
    EXPECT_EQ(capture.seen[0].text, " Création du fichier d'erreur IMPOSSIBLE !");
    EXPECT_EQ(capture.seen[0].buttons, platform::MessageButtons::Ok);
}

// Neither a link to an existing file nor a dangling link is followed. The victim keeps its bytes,
// and the dangling link's target is not created.
TEST(FWriteErrFile, APlantedSymlinkIsNotFollowed)
{
    ScopedLogFolder dir;
    const Bytes victim(100, 0x5A);
    WriteFile(dir.path() / "victim", victim);
    fs::create_symlink(dir.path() / "victim", dir.path() / "PROG.LOG");
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "DANGLING.LOG");
    for (const std::string exe : {"PROG", "DANGLING"}) {
        FailureCapture capture;
        EXPECT_FALSE(FWriteErrFile(ReportRecord(exe, "x")));
        ASSERT_EQ(capture.seen.size(), 1u);
        EXPECT_EQ(capture.seen[0].text, " Création du fichier d'erreur IMPOSSIBLE !");
    }
    EXPECT_EQ(ReadFile(dir.path() / "victim"), victim);
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
}

TEST(FWriteErrFile, AWriteCutShortShowsTheWriteMessage)
{
    ScopedLogFolder dir;
    WriteFile(dir.path() / "PROG.LOG", Bytes(720, 1));
    // Runs in a child so the file size limit applies only there. With SIGXFSZ ignored, a write
    // past the limit returns an error instead of ending the process. The existing 720 bytes plus a
    // new 720-byte record exceed the limit of 1000, so the write stops part-way.
    const test::ChildOutcome outcome = test::RunInChild([]() -> std::string {
        // A file size limit stops the write part-way, as a full disk would.
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit {1000, 1000};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return "setrlimit failed";
        std::vector<std::string> texts;
        platform::ScopedMessageHandler handler([&](const platform::MessageRequest &r) {
            texts.push_back(r.text);
            return platform::MessageAnswer::Ok;
        });
        if (FWriteErrFile(ReportRecord("PROG", "x")))
            return "reported as written";
        if (texts != std::vector<std::string>{" Ecriture dans le fichier d'erreur IMPOSSIBLE !"})
            return "messages: " + std::to_string(texts.size());
        return "";
    });
    EXPECT_EQ(outcome.message, "");
}

// ---- the files behind the writer ---------------------------------------------

// Records what the writer hands over and answers as told.
class FakeLogFiles : public LogFiles {
public:
    // One captured Append: the file name, a copy of the record bytes, and whether the writer
    // allowed symbolic links to be followed.
    struct Call {
        std::string name;
        Bytes record;
        bool followSymlink;
    };

    explicit FakeLogFiles(platform::RecordAppendResult answer) : answer_(answer) {}
    // Keeps a copy of each call and gives back the same configured answer every time.
    platform::RecordAppendResult Append(const std::string &name, std::span<const unsigned char> record,
                                        const platform::RecordAppendOptions &options) override
    {
        calls.push_back({name, Bytes(record.begin(), record.end()), options.followSymlink});
        return answer_;
    }

    std::vector<Call> calls;

private:
    platform::RecordAppendResult answer_;
};

// With the fake installed nothing reaches the disk. The name is converted from Windows-1252 to
// UTF-8 and gets the LOG extension, and the writer asks Append not to follow links.
TEST(FWriteErrFile, HandsTheWholeRecordToTheFileOfItsName)
{
    FakeLogFiles files(platform::RecordAppendResult::Written);
    ScopedLogFiles use(files);
    FailureCapture capture;
    ASSERT_TRUE(FWriteErrFile(ReportRecord("Caf\xE9.EXE", "vu")));
    EXPECT_TRUE(capture.seen.empty());
    ASSERT_EQ(files.calls.size(), 1u);
    EXPECT_EQ(files.calls[0].name, "Caf\xC3\xA9.LOG");   // the Windows-1252 name, in UTF-8
    EXPECT_FALSE(files.calls[0].followSymlink);
    ASSERT_EQ(files.calls[0].record.size(), 720u);
    EXPECT_EQ(files.calls[0].record[3], 3);               // Code
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&files.calls[0].record[619]), 2), "vu");
}

struct RefusalRow {
    platform::RecordAppendResult answer;
    std::string message;
};

class FWriteErrFileRefused : public ::testing::TestWithParam<RefusalRow> {};

// CannotOpen maps to the creation message and CannotWrite to the write message, one message per
// failure.
TEST_P(FWriteErrFileRefused, ShowsTheMessageOfTheFailedStep)
{
    FakeLogFiles files(GetParam().answer);
    ScopedLogFiles use(files);
    FailureCapture capture;
    EXPECT_FALSE(FWriteErrFile(ReportRecord("PROG", "x")));
    ASSERT_EQ(capture.seen.size(), 1u);
    EXPECT_EQ(capture.seen[0].text, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FWriteErrFileRefused,
    ::testing::Values(RefusalRow{platform::RecordAppendResult::CannotOpen, " Création du fichier d'erreur IMPOSSIBLE !"},
                      RefusalRow{platform::RecordAppendResult::CannotWrite, " Ecriture dans le fichier d'erreur IMPOSSIBLE !"}));

// The fake would answer CannotOpen, yet the write succeeds and the fake records no call:
// AppendStatusRecordTo writes the path it is given and bypasses the installed LogFiles.
TEST(AppendStatusRecordTo, WritesTheNamedFileWhateverTheProgramsLogFiles)
{
    test::TempFolder dir;
    FakeLogFiles files(platform::RecordAppendResult::CannotOpen);
    ScopedLogFiles use(files);
    EXPECT_TRUE(AppendStatusRecordTo((dir.path() / "named.LOG").string(), ReportRecord("PROG", "x")));
    EXPECT_TRUE(files.calls.empty());
    EXPECT_EQ(fs::file_size(dir.path() / "named.LOG"), 720u);
}

// A program's log of records from others: a link under its name (planted
// in a shared folder, say) is not followed either, and the reason is given.
TEST(AppendStatusRecordTo, RefusesASymbolicLinkAndSaysWhy)
{
    test::TempFolder dir;
    const Bytes victim(100, 0x5A);
    WriteFile(dir.path() / "victim", victim);
    fs::create_symlink(dir.path() / "victim", dir.path() / "MSG_SERV.LOG");
    // The reason form returns an error whose code is ELOOP for a link, and CheckStatusLogWritable
    // rejects the same path without writing.
    const auto appended = AppendStatusRecordWithReason((dir.path() / "MSG_SERV.LOG").string(), ReportRecord("PROG", "x"));
    ASSERT_FALSE(appended);
    EXPECT_EQ(appended.error().code, ELOOP);
    EXPECT_EQ(ReadFile(dir.path() / "victim"), victim);
    EXPECT_FALSE(CheckStatusLogWritable((dir.path() / "MSG_SERV.LOG").string()));
}

// A file that another user put under the log's name (writable by all), or a
// second name of a file (a hard link, to the writer's own file or to another
// user's): refused like a planted symbolic link, and the file is untouched.
TEST(FWriteErrFile, AFileOfAnotherUserOrWithTwoNamesIsRefusedLikeALink)
{
    ScopedLogFolder dir;
    const Bytes victim(100, 0x5A);
    struct Row {
        const char *exe;
        bool otherUsers;   // the file belongs to user 65534
        bool hardLink;     // the log's name is a second name of it
    };
    // A hard link to one's own file can always be tested. The rows owned by user 65534 need root
    // to run chown, so they are added only when running as root.
    std::vector<Row> rows{{"OWNLINK", false, true}};
    if (::geteuid() == 0) {
        rows.push_back({"PLANTED", true, false});
        rows.push_back({"OTHERLINK", true, true});
    }
    for (const Row &row : rows) {
        SCOPED_TRACE(row.exe);
        const fs::path log = dir.path() / (std::string(row.exe) + ".LOG");
        // For a hard-link row the bytes live in the .target file and the log's name is its second
        // name; otherwise they live in the log itself.
        const fs::path file = row.hardLink ? dir.path() / (std::string(row.exe) + ".target") : log;
        WriteFile(file, victim);
        // Mode 0666 lets everyone write the file, so permission bits alone cannot explain the
        // refusal.
        fs::permissions(file, fs::perms(0666));
        if (row.otherUsers) {
            ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        }
        if (row.hardLink)
            fs::create_hard_link(file, log);

        FailureCapture capture;
        EXPECT_FALSE(FWriteErrFile(ReportRecord(row.exe, "x")));
        ASSERT_EQ(capture.seen.size(), 1u);
        EXPECT_EQ(capture.seen[0].text, " Création du fichier d'erreur IMPOSSIBLE !");
        const auto appended = AppendStatusRecordWithReason(log.string(), ReportRecord(row.exe, "x"));
        ASSERT_FALSE(appended);
        EXPECT_EQ(appended.error().code, ELOOP);   // as for a symbolic link
        EXPECT_FALSE(CheckStatusLogWritable(log.string()));
        EXPECT_EQ(ReadFile(file), victim);
    }
}

// Anything but a regular file under the log's name is refused like a link,
// and not a byte goes to it.
TEST(FWriteErrFile, AFifoSocketOrDeviceIsRefused)
{
    ScopedLogFolder dir;
    const fs::path fifo = dir.path() / "FIFO.LOG";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const fs::path readFifo = dir.path() / "READFIFO.LOG";
    ASSERT_EQ(::mkfifo(readFifo.c_str(), 0666), 0);
    // With a reader waiting, opening this FIFO for writing could succeed, so its refusal shows
    // that a FIFO is refused even when it could be opened.
    const int reader = ::open(readFifo.c_str(), O_RDONLY | O_NONBLOCK);   // a reader waits there
    ASSERT_GE(reader, 0);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir.path() / "SOCKET.LOG").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // bind creates the socket file named SOCKET.LOG in the folder.
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(socket, 1), 0);
    std::vector<std::string> names{"FIFO", "READFIFO", "SOCKET"};
    // A device (as root only): a copy of /dev/null under the log's name.
    if (::mknod((dir.path() / "DEVICE.LOG").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        names.push_back("DEVICE");

    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        FailureCapture capture;
        EXPECT_FALSE(FWriteErrFile(ReportRecord(name, "x")));
        ASSERT_EQ(capture.seen.size(), 1u);
        EXPECT_EQ(capture.seen[0].text, " Création du fichier d'erreur IMPOSSIBLE !");
        EXPECT_FALSE(AppendStatusRecordTo((dir.path() / (name + ".LOG")).string(), ReportRecord(name, "x")));
    }
    char byte = 0;
    // Reading a non-blocking FIFO that holds no data returns 0 or -1. Either result means the
    // writer put nothing into it.
    EXPECT_LE(::read(reader, &byte, 1), 0);   // nothing was written into the FIFO
    ::close(reader);
    ::close(socket);
}

// Runs `body` in a child process as user 65534 when we are root (root
// ignores permission bits); returns the child's exit status.
template <class Body>
int RunAsNobody(Body body)
{
    // Groups are dropped first, then the group ID, then the user ID; after setuid the process
    // could no longer change its groups. Exit status 90 means a drop failed, and 99 means the
    // child did not exit normally. When not running as root, the body runs as the current user.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST(FWriteErrFile, UnwritableFolderShowsTheCreationMessage)
{
    ScopedLogFolder dir;
    // The folder is readable and searchable but not writable by anyone, so user 65534 cannot
    // create the log there.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const fs::path log = dir.path() / "convtaux.LOG";
    const int status = RunAsNobody([&log] {
        std::vector<std::string> texts;
        platform::ScopedMessageHandler handler([&](const platform::MessageRequest &r) {
            texts.push_back(r.text);
            return platform::MessageAnswer::Ok;
        });
        TPError rec = ReportRecord("convtaux", "x");
        const std::uint8_t level = 0;
        FSetError(level, rec, 3, "", 1); // goes through the dispatch, which must return
        if (texts.size() != 1)
            return 1;
        if (texts[0] != " Création du fichier d'erreur IMPOSSIBLE !")
            return 2;
        return ::access(log.c_str(), F_OK) == 0 ? 3 : 0;
    });
    // Write access is restored before the expectation, so the temporary folder can still be
    // removed if the test fails.
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(dir.path() / "convtaux.LOG"));
}

// ---- golden bytes -------------------------------------------------------------

TEST(FWriteErrFile, GoldenBytes)
{
    ScopedLogFolder dir;
    TPError rec{};
    rec.Enabled = 1;
    rec.TraceAll = 0;
    rec.Err2File = 1;
    rec.PtSubCode = 0x11223344;
    rec.ExeName.Assign("convtaux");
    rec.ModuleName.Assign("U_TaskL");
    rec.ObjectName.Assign("TCTaskList");
    rec.CallPath.Assign("\\PListTask\\_PListTask");
    // Only the first ten characters, "\PListTask", count; the rest of the path stays in the field
    // as stale bytes.
    rec.CallPath.length = 10; // "\PListTask", the rest stays behind
    FSetError(0, rec, 2, "Caf\xE9 au lait", 0); // Enabled 1: written
    // The expected second record has CallPath length 0 (two[315]), so after the first report the
    // record's path length is the level passed, 0. The ErrText "OK" covers only the start of the
    // field, and "f\xE9 au lait" stays behind it.
    FSetError(0, rec, 3, "OK", 0x0201);          // second record, stale "f\xE9 au lait"

    // Expected bytes, written out from the documented layout.
    Bytes one(720, 0);
    one[0] = 0x01;                                                   // Enabled
    one[2] = 0x01;                                                   // Err2File
    one[3] = 0x02;                                                   // Code
    one[8] = 0x44, one[9] = 0x33, one[10] = 0x22, one[11] = 0x11;    // PtSubCode
    const auto put = [](Bytes &b, std::size_t offset, std::string_view text) {
        std::memcpy(&b[offset], text.data(), text.size());
    };
    // Each string field is written as its length byte followed by its characters.
    put(one, 113, "\x08" "convtaux");
    put(one, 214, "\x07" "U_TaskL");
    put(one, 315, "\x0A" "\\PListTask\\_PListTask");
    put(one, 416, "\x0A" "TCTaskList");
    put(one, 618, "\x0C" "Caf\xE9 au lait");
    Bytes two = one;
    two[3] = 0x03;
    two[4] = 0x01, two[5] = 0x02;                                    // SubCode 0x0201
    two[315] = 0x00;                                                 // path cut back by the first report
    put(two, 618, "\x02" "OK");

    // The log must hold exactly the two 720-byte records, one after the other.
    Bytes expected = one;
    expected.insert(expected.end(), two.begin(), two.end());
    const Bytes actual = ReadFile(dir.path() / "convtaux.LOG");
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "byte " << i;
}

// ---- the write lock -------------------------------------------------------------

enum class HeldLock { FlockOnReadOnly, ReadLockOnReadOnly, WriteLock };

// A process of its own that holds `lock` on `file` until the object goes.
// As root, `asOtherUser` makes it user 65534, which can only read a 0644 log.
class LockHolder {
public:
    // Forks a child that opens the file and takes the lock, then reports its state over the ready
    // pipe. 'e' means the lock failed, 'w' means a reader's descriptor could also take the
    // writers' lock, and 'r' means the expected state. Holding() is true only for 'r'. The child
    // keeps the lock until its read of the release pipe ends.
    LockHolder(const fs::path &file, HeldLock lock, bool asOtherUser)
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            if (asOtherUser && ::geteuid() == 0
                && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(90);
            // User 65534 can open a 0644 log only for reading. On a read-only descriptor F_WRLCK
            // fails, which is what the 'r' state relies on for the two reader kinds.
            const int fd = ::open(file.c_str(), lock == HeldLock::WriteLock ? O_RDWR : O_RDONLY);
            // With l_len left at 0 the lock covers the whole file. As an open file description
            // lock, it lasts until the descriptor closes when the child exits.
            struct flock range {};
            range.l_type = lock == HeldLock::WriteLock ? F_WRLCK : F_RDLCK;
            range.l_whence = SEEK_SET;
            const bool held = fd >= 0
                              && (lock == HeldLock::FlockOnReadOnly ? ::flock(fd, LOCK_EX) == 0
                                                                    : ::fcntl(fd, F_OFD_SETLK, &range) == 0);
            // A reader cannot take the writers' lock at all.
            range.l_type = F_WRLCK;
            const char state = !held ? 'e'
                               : lock != HeldLock::WriteLock && ::fcntl(fd, F_OFD_SETLK, &range) == 0 ? 'w'
                                                                                                       : 'r';
            [[maybe_unused]] auto n = ::write(ready[1], &state, 1);
            char byte;
            while (::read(release[0], &byte, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char state = 0;
        holding_ = ::read(ready[0], &state, 1) == 1 && state == 'r';
        ::close(ready[0]);
    }
    // Closing the release pipe gives the child end-of-file, so it exits. Waiting for it means the
    // lock is gone before the caller goes on.
    ~LockHolder()
    {
        if (release_ >= 0)
            ::close(release_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    bool Holding() const { return holding_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool holding_ = false;
};

using Clock = std::chrono::steady_clock;

// Reports one record through FSetError and says how long that took.
Clock::duration TimedReport(const std::string &text)
{
    TPError rec = ReportRecord("locked", text);
    const Clock::time_point start = Clock::now();
    // Reports with level 0, Code 3 and SubCode 1, with `text` as ErrText; the time measured
    // includes any wait for the lock.
    FSetError(0, rec, 3, text, 1);
    return Clock::now() - start;
}

// A log of one record (bytes 7) and a cut-short one (280 bytes of 9).
Bytes RecordAndTail()
{
    // 720 bytes of 7 form one whole record, and 280 bytes of 9 make the file 1000 bytes long.
    Bytes bytes(720, 7);
    bytes.resize(1000, 9);
    return bytes;
}

struct HolderRow {
    HeldLock lock;
    bool delays;        // a writer's lock is waited for, up to one second
    bool overTail;      // the lock was had: the record is written over the tail
};

class LogLockHeld : public ::testing::TestWithParam<HolderRow> {};

// A log that ends in a cut-short record is written under the lock.  Without
// it the tail is never written over: it is filled up to the boundary, and
// the record follows.  Either way every whole record is still there.
TEST_P(LogLockHeld, FSetErrorWaitsAtMostOneSecondAndOverwritesNoRecord)
{
    using namespace std::chrono_literals;
    ScopedLogFolder dir;
    const fs::path log = dir.path() / "locked.LOG";
    WriteFile(log, RecordAndTail());
    fs::permissions(log, fs::perms(0644));
    // The two reader kinds run as user 65534 when root, so they can open the 0644 log only for
    // reading.
    LockHolder holder(log, GetParam().lock, /*asOtherUser=*/GetParam().lock != HeldLock::WriteLock);
    ASSERT_TRUE(holder.Holding());

    const Clock::duration took = TimedReport("pendant le verrou");
    if (GetParam().delays)
        EXPECT_GE(took, 1s);    // it waited for the writer...
    else
        EXPECT_LT(took, 1s);    // a reader's lock is never waited for
    EXPECT_LT(took, 60s);       // ...and nothing hangs

    const Bytes bytes = ReadFile(log);
    // Traced for the 1000-byte log. With the lock, the record goes over the tail at 720. Without
    // it, the 280 bytes of 9 are kept, 440 filler bytes bring the file to 1440, and the record is
    // written there.
    const std::size_t at = GetParam().overTail ? 720 : 1440;
    ASSERT_EQ(bytes.size(), at + 720);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 720), Bytes(720, 7));
    if (!GetParam().overTail) {
        EXPECT_EQ(Bytes(bytes.begin() + 720, bytes.begin() + 1000), Bytes(280, 9));
        EXPECT_EQ(Bytes(bytes.begin() + 1000, bytes.begin() + 1440), Bytes(440, platform::kRecordFillerByte));
    }
    EXPECT_EQ(bytes[at + 618], 17);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&bytes[at + 619]), 17), "pendant le verrou");
    const LogContents read = ReadLogFile(log.string());
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.records[1].ErrText.View(), "pendant le verrou");
    // The filled-up tail counts as one filler record. No bytes beyond whole records remain in
    // either case.
    EXPECT_EQ(read.fillerRecords, GetParam().overTail ? 0u : 1u);
    EXPECT_EQ(read.tailBytes, 0u);
}

// A flock lock does not conflict with fcntl record locks on Linux, so that row gets its lock at
// once and writes over the tail.
INSTANTIATE_TEST_SUITE_P(Holders, LogLockHeld,
                         ::testing::Values(HolderRow{HeldLock::FlockOnReadOnly, false, true},
                                           HolderRow{HeldLock::ReadLockOnReadOnly, false, false},
                                           HolderRow{HeldLock::WriteLock, true, false}));

// A log of whole records is appended to at once, whatever lock is held.
TEST(LogLock, WholeRecordsAreAppendedWithoutWaiting)
{
    using namespace std::chrono_literals;
    ScopedLogFolder dir;
    const fs::path log = dir.path() / "locked.LOG";
    WriteFile(log, Bytes(720, 7));
    LockHolder holder(log, HeldLock::WriteLock, /*asOtherUser=*/false);
    ASSERT_TRUE(holder.Holding());
    // A file that is already a whole number of records is appended to without waiting for the held
    // write lock.
    EXPECT_LT(TimedReport("tout de suite"), 1s);
    EXPECT_EQ(ReadFile(log).size(), 1440u);
}

// The two orders of the writers of a log that ends in a cut-short record:
// one without the lock (a reader holds a read lock), one with it.  Neither
// writes over the other's record.
TEST(LogLock, WritersWithAndWithoutTheLockKeepEachOthersRecords)
{
    for (const bool unlockedFirst : {true, false}) {
        SCOPED_TRACE(unlockedFirst ? "without the lock first" : "with the lock first");
        ScopedLogFolder dir;
        const fs::path log = dir.path() / "locked.LOG";
        WriteFile(log, RecordAndTail());
        // While the reader holds its read lock, report A goes without the lock. The ASSERT inside
        // this lambda returns only from the lambda.
        auto unlocked = [&] {
            LockHolder reader(log, HeldLock::ReadLockOnReadOnly, /*asOtherUser=*/false);
            ASSERT_TRUE(reader.Holding());
            TimedReport("A sans verrou");
        };
        // Traced for unlocked first: A fills the tail to 1440 and writes at 1440, then B finds
        // whole records and writes at 2160. Traced the other way: B writes over the tail at 720,
        // then A appends at 1440. Either way the log ends with three records.
        if (unlockedFirst)
            unlocked();
        TimedReport("B avec verrou");
        if (!unlockedFirst)
            unlocked();

        const LogContents read = ReadLogFile(log.string());
        ASSERT_EQ(read.records.size(), 3u);
        EXPECT_EQ(read.records[0].Code, 7);   // the first record, untouched
        std::set<std::string> texts;
        for (std::size_t i = 1; i < 3; ++i)
            texts.insert(std::string(read.records[i].ErrText.View()));
        EXPECT_EQ(texts, (std::set<std::string>{"A sans verrou", "B avec verrou"}));
        EXPECT_EQ(read.tailBytes, 0u);
        EXPECT_EQ(ReadFile(log).size() % 720, 0u);
    }
}

TEST(LogLock, AWriterThatIsNotRootIsHeldUpOneSecondOnly)
{
    using namespace std::chrono_literals;
    ScopedLogFolder dir;
    fs::permissions(dir.path(), fs::perms::all);
    const fs::path log = dir.path() / "locked.LOG";
    // The log is only a 280-byte tail, so after the wait the writer cannot write over it and fills
    // it up to 720 first.
    WriteFile(log, Bytes(280, 9));
    fs::permissions(log, fs::perms(0666));
    // The writer's own log; root holds the lock.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(log.c_str(), 65534, 65534), 0);
    }
    LockHolder holder(log, HeldLock::WriteLock, /*asOtherUser=*/false);
    ASSERT_TRUE(holder.Holding());

    const test::ChildOutcome outcome = test::RunInChild([]() -> std::string {
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            return "cannot become user 65534";
        // Messages are printed to stderr, not shown, so the child never waits on a dialog.
        platform::ScopedMessageHandler quiet([](const platform::MessageRequest &r) {
            std::fprintf(stderr, "message: %s\n", r.text.c_str());
            return platform::MessageAnswer::Ok;
        });
        const Clock::duration took = TimedReport("sans root");
        // Under one second means the writer did not wait for the lock, and over sixty means it
        // hung.
        if (took < 1s || took > 60s)
            return "took " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count())
                   + " ms";
        return "";
    });
    EXPECT_EQ(outcome.message, "");
    const Bytes bytes = ReadFile(log);
    ASSERT_EQ(bytes.size(), 1440u);   // the tail filled up, then the record
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&bytes[720 + 619]), 9), "sans root");
}

// ---- concurrent writers --------------------------------------------------------

// Each writer appends `count` records whose ErrText is "w<writer> #<n>"
// (padded so every record differs in many bytes), through FSetError.
int AppendRecords(int writer, int count)
{
    // Each writer's records carry Code 10 + writer and SubCode n, which the reader uses to find
    // the writer and the record's number. The 100-character text goes into both CallPath and
    // ErrText. Passing the path length as the level keeps the whole path in every report.
    TPError rec{};
    rec.Enabled = 1;
    rec.Err2File = 1;
    rec.ExeName.Assign("shared");
    rec.ModuleName.Assign("U_TaskL");
    for (int n = 0; n < count; ++n) {
        std::string text = "w" + std::to_string(writer) + " #" + std::to_string(n);
        text.resize(100, static_cast<char>('a' + writer));
        rec.CallPath.Assign(text);
        FSetError(rec.CallPath.length, rec, static_cast<std::uint8_t>(10 + writer), text,
                  static_cast<std::uint16_t>(n));
    }
    return 0;
}

struct WritersRow {
    int writers;
    bool readerHoldsReadLock;   // then every writer appends unlocked
};

class ConcurrentWriters : public ::testing::TestWithParam<WritersRow> {};

TEST_P(ConcurrentWriters, EveryRecordArrivesWhole)
{
    constexpr int kRecords = 10000;
    const int writers = GetParam().writers;
    ScopedLogFolder dir;
    // The empty log must exist before the reader can open it and take its read lock.
    WriteFile(dir.path() / "shared.LOG", {});
    std::optional<LockHolder> reader;
    if (GetParam().readerHoldsReadLock) {
        reader.emplace(dir.path() / "shared.LOG", HeldLock::ReadLockOnReadOnly, false);
        ASSERT_TRUE(reader->Holding());
    }

    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // _exit ends the child without running the parent's test teardown.
        if (pid == 0)
            ::_exit(AppendRecords(w, kRecords));
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const Bytes bytes = ReadFile(dir.path() / "shared.LOG");
    // The exact size shows that no record was lost, added or written over another.
    ASSERT_EQ(bytes.size(), 720u * kRecords * writers);
    std::set<std::pair<int, int>> seen;
    std::vector<int> nextOfWriter(writers, 0);
    for (std::size_t at = 0; at < bytes.size(); at += 720) {
        const unsigned char *r = &bytes[at];
        const int writer = r[3] - 10;
        ASSERT_TRUE(writer >= 0 && writer < writers) << "record at " << at;
        // SubCode is stored with its low byte first.
        const int n = r[4] | (r[5] << 8);
        std::string text = "w" + std::to_string(writer) + " #" + std::to_string(n);
        text.resize(100, static_cast<char>('a' + writer));
        ASSERT_EQ(r[618], 100);
        ASSERT_EQ(std::string(reinterpret_cast<const char *>(r + 619), 100), text) << "torn at " << at;
        // Both copies of the text are checked, the CallPath at 316 and the ErrText at 619, so a
        // record mixed from two writers fails here.
        ASSERT_EQ(std::string(reinterpret_cast<const char *>(r + 316), 100), text) << "torn at " << at;
        ASSERT_EQ(std::string(reinterpret_cast<const char *>(r + 114), 6), "shared");
        // one writer's records stay in its own order
        ASSERT_EQ(n, nextOfWriter[writer]++ % 65536);
        seen.insert({writer, n});
    }
    // Every writer and number pair appears once, so no record was written twice.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kRecords * writers));
}

INSTANTIATE_TEST_SUITE_P(Processes, ConcurrentWriters,
                         ::testing::Values(WritersRow{2, false}, WritersRow{4, false}, WritersRow{4, true}));

} // namespace
} // namespace convtaux
