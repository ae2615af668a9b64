/*
 * Exercises the POSIX file helpers: whole reads and writes, single reads, positioned writes,
 * opening, status flags, size, locks, and the SystemError that each failure carries. Pipes fed or
 * drained by a second thread force short reads and writes, and a temporary folder holds real
 * files. Results test true on success, and on failure error() gives the call name, errno, path and
 * a Describe() text. One test runs in a child process so that a file size limit cannot reach the
 * test runner. The last test sets a French locale and checks that error texts stay English.
 */
#include "platform/posix/file_io.h"

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace convtaux::platform {
namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path &path)
{
    // Binary mode with iterators returns every byte, embedded zeros included. If the file does not
    // open, the result is empty.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Bytes that differ from their neighbours, so a piece in the wrong place shows.
std::string Pattern(std::size_t size)
{
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return text;
}

// Both ends are close-on-exec. If pipe2 fails, both UniqueFd members stay empty, which each test
// asserts against before using them.
struct Pipe {
    Pipe()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) == 0)
            readEnd = UniqueFd(fds[0]), writeEnd = UniqueFd(fds[1]);
    }
    UniqueFd readEnd;
    UniqueFd writeEnd;
};

// ---- reading and writing whole -------------------------------------------------

TEST(FileIo, ReadAllGathersShortReadsUntilTheEnd)
{
    // A pipe hands its bytes over in the pieces they were written in.
    Pipe pipe;
    ASSERT_TRUE(pipe.readEnd && pipe.writeEnd);
    const std::string sent = Pattern(300000);
    // The writer sends 1000-byte pieces and stops at the first short write.
    std::thread writer([&] {
        for (std::size_t at = 0; at < sent.size(); at += 1000) {
            const std::size_t size = std::min<std::size_t>(1000, sent.size() - at);
            if (::write(pipe.writeEnd.get(), sent.data() + at, size) != static_cast<ssize_t>(size))
                break;
        }
        // Closing the write end gives the reader its end of file. Without it, ReadAll would wait
        // forever.
        pipe.writeEnd.Close();
    });
    const auto got = ReadAll(pipe.readEnd.get(), 10);   // far less than comes
    writer.join();
    ASSERT_TRUE(got) << got.error().Describe();
    EXPECT_EQ(got->size(), sent.size());
    // EXPECT_TRUE rather than EXPECT_EQ, so a failure does not print both 300000-byte strings.
    EXPECT_TRUE(*got == sent);
}

TEST(FileIo, WriteAllHandsOverMoreThanAPipeHolds)
{
    Pipe pipe;
    ASSERT_TRUE(pipe.readEnd && pipe.writeEnd);
    // One mebibyte is more than a pipe buffers by default, so WriteAll must block and resume while
    // the reader drains it.
    const std::string sent = Pattern(1 << 20);
    std::string received;
    std::thread reader([&] {
        // 777 is an odd size, so reads never line up with the writer's pieces.
        char buffer[777];
        ssize_t n;
        while ((n = ::read(pipe.readEnd.get(), buffer, sizeof buffer)) > 0)
            received.append(buffer, static_cast<std::size_t>(n));
    });
    const auto put = WriteAll(pipe.writeEnd.get(), sent);
    // The reader's loop ends only on end of file, so the write end must close before join.
    pipe.writeEnd.Close();
    reader.join();
    ASSERT_TRUE(put) << put.error().Describe();
    EXPECT_EQ(*put, sent.size());
    EXPECT_TRUE(received == sent);
}

// A handler without SA_RESTART: each signal cuts a write that waits on a full
// pipe short (or fails it with EINTR when no byte went yet).  Every byte must
// still arrive, once and in order.
TEST(FileIo, WriteAllGoesOnWhenSignalsInterruptIt)
{
    // Zero-initialised sa_flags leaves SA_RESTART off, so an interrupted write returns early
    // instead of restarting.
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, nullptr), 0);   // left in place: no late signal kills
    Pipe pipe;
    ASSERT_TRUE(pipe.readEnd && pipe.writeEnd);
    const std::string sent = Pattern(4 << 20);
    std::string received;
    // The signals go to the calling thread, the one blocked inside WriteAll.
    const pthread_t writer = ::pthread_self();
    std::atomic<bool> writing{true};
    std::thread reader([&] {
        char buffer[4096];
        ssize_t n;
        for (int reads = 1; (n = ::read(pipe.readEnd.get(), buffer, sizeof buffer)) > 0; ++reads) {
            received.append(buffer, static_cast<std::size_t>(n));
            // Every eighth read sends SIGUSR1 while the write is still running. The flag keeps
            // signals from going on after WriteAll returns.
            if (reads % 8 == 0 && writing)
                ::pthread_kill(writer, SIGUSR1);
        }
    });
    const auto put = WriteAll(pipe.writeEnd.get(), sent);
    writing = false;
    pipe.writeEnd.Close();
    reader.join();
    ASSERT_TRUE(put) << put.error().Describe();
    EXPECT_EQ(*put, sent.size());
    EXPECT_TRUE(received == sent);
}

TEST(FileIo, ReadBlockTakesWhatIsThereUpToItsSize)
{
    Pipe pipe;
    ASSERT_TRUE(pipe.readEnd && pipe.writeEnd);
    ASSERT_TRUE(WriteAll(pipe.writeEnd.get(), std::string_view("abcdef")));
    char block[4];
    // ReadBlock makes one read. The first call takes four of the six bytes; the second takes the
    // two left, not a full block.
    auto got = ReadBlock(pipe.readEnd.get(), block, sizeof block);
    ASSERT_TRUE(got);
    EXPECT_EQ(std::string(block, *got), "abcd");
    got = ReadBlock(pipe.readEnd.get(), block, sizeof block);
    ASSERT_TRUE(got);
    EXPECT_EQ(std::string(block, *got), "ef");   // one read: what the pipe holds
    pipe.writeEnd.Close();
    got = ReadBlock(pipe.readEnd.get(), block, sizeof block);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, 0u);   // the end

    // Reading a directory descriptor fails with EISDIR, which gives a fixed read error to check.
    auto folder = OpenFile(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_TRUE(folder);
    got = ReadBlock(folder->get(), block, sizeof block);
    ASSERT_FALSE(got);
    EXPECT_STREQ(got.error().call, "read");
    EXPECT_EQ(got.error().code, EISDIR);
}

TEST(FileIo, WriteAtPutsBytesInPlaceAndKeepsThePosition)
{
    test::TempFolder dir;
    const std::string path = (dir.path() / "f").string();
    auto file = OpenFile(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_TRUE(file) << file.error().Describe();
    ASSERT_TRUE(WriteAll(file->get(), std::string_view("0123456789")));
    const unsigned char patch[] = {'A', 'B', 'C'};
    // WriteAt goes through pwrite, so the file offset stays at 10. Bytes 4 to 6 become ABC and the
    // "!" below lands at byte 10.
    const auto put = WriteAt(file->get(), patch, 4);
    ASSERT_TRUE(put);
    EXPECT_EQ(*put, 3u);
    ASSERT_TRUE(WriteAll(file->get(), std::string_view("!")));   // still at byte 10
    EXPECT_EQ(FileText(path), "0123ABC789!");
    // Past the end: the gap reads as zeros.
    ASSERT_TRUE(WriteAt(file->get(), patch, 13));
    // The length is given explicitly because the literal contains NUL bytes.
    EXPECT_EQ(FileText(path), std::string("0123ABC789!\0\0ABC", 16));
    const auto size = FileSize(file->get());
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, 16u);
}

TEST(FileIo, AppendingGoesToTheEndWhateverThePosition)
{
    test::TempFolder dir;
    const std::string path = (dir.path() / "log").string();
    auto file = OpenFile(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_TRUE(file);
    ASSERT_TRUE(WriteAll(file->get(), std::string_view("abc")));
    ASSERT_EQ(::lseek(file->get(), 0, SEEK_SET), 0);
    // With O_APPEND set, "de" goes after "abc" despite the seek to 0. Once the flag is cleared,
    // "X" overwrites byte 0, giving "Xbcde".
    ASSERT_TRUE(SetStatusFlags(file->get(), O_APPEND));
    ASSERT_TRUE(WriteAll(file->get(), std::string_view("de")));
    ASSERT_TRUE(ClearStatusFlags(file->get(), O_APPEND));
    ASSERT_EQ(::lseek(file->get(), 0, SEEK_SET), 0);
    ASSERT_TRUE(WriteAll(file->get(), std::string_view("X")));
    EXPECT_EQ(FileText(path), "Xbcde");
}

TEST(FileIo, AWriteCutShortFailsAfterTheBytesThatWent)
{
    test::TempFolder dir;
    const std::string path = (dir.path() / "limited").string();
    // RunInChild runs the lambda in a child process, and an empty returned message means every
    // step passed. The size limit and the ignored signal stay in the child.
    const test::ChildOutcome outcome = test::RunInChild([&]() -> std::string {
        // A file size limit stops the write part-way, as a full disk would.
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit {600, 600};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return "setrlimit failed";
        auto file = OpenFile(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (!file)
            return file.error().Describe();
        // Of the 1000 bytes, the first 600 are written. The next write fails with EFBIG, and
        // WriteAll must report that failure rather than a count.
        const auto put = WriteAll(file->get(), Pattern(1000));
        if (put)
            return "reported as written";
        if (std::string(put.error().call) != "write" || put.error().code != EFBIG)
            return "error: " + put.error().Describe();
        const unsigned char byte[] = {1};
        // Offset 700 lies past the 600-byte limit, so pwrite fails at once with EFBIG.
        const auto at = WriteAt(file->get(), byte, 700);
        if (at || std::string(at.error().call) != "pwrite" || at.error().code != EFBIG)
            return "WriteAt past the limit";
        return "";
    });
    EXPECT_EQ(outcome.message, "");
    // The file must hold exactly the first 600 bytes of the pattern, with nothing lost or
    // repeated.
    EXPECT_EQ(FileText(path), Pattern(600));
}

// ---- errors name the step, the errno and the file -------------------------------

TEST(FileIo, ErrorsNameTheStepAndTheCause)
{
    test::TempFolder dir;
    const std::string missing = (dir.path() / "missing").string();
    const auto opened = OpenFile(missing, O_RDONLY | O_CLOEXEC);
    ASSERT_FALSE(opened);
    EXPECT_STREQ(opened.error().call, "open");
    EXPECT_EQ(opened.error().code, ENOENT);
    EXPECT_EQ(opened.error().path, missing);
    // Describe joins the call, the path, a colon and the system's text for the errno.
    EXPECT_EQ(opened.error().Describe(), "open " + missing + ": No such file or directory");

    auto folder = OpenFile(dir.path().string(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_TRUE(folder);
    const auto read = ReadAll(folder->get());
    ASSERT_FALSE(read);
    EXPECT_STREQ(read.error().call, "read");
    EXPECT_EQ(read.error().code, EISDIR);

    // The temporary stream writes "x" and closes at the end of the statement, before the file is
    // opened again.
    std::ofstream(dir.path() / "ro") << "x";
    auto readOnly = OpenFile((dir.path() / "ro").string(), O_RDONLY | O_CLOEXEC);
    ASSERT_TRUE(readOnly);
    const auto wrote = WriteAll(readOnly->get(), std::string_view("y"));
    ASSERT_FALSE(wrote);
    EXPECT_STREQ(wrote.error().call, "write");
    // Writing through a read-only descriptor fails with EBADF.
    EXPECT_EQ(wrote.error().code, EBADF);

    // OpenFileAt resolves the name against the folder descriptor. The error path is the name as
    // passed, not joined to the folder.
    const auto relative = OpenFileAt(folder->get(), "missing", O_RDONLY | O_CLOEXEC);
    ASSERT_FALSE(relative);
    EXPECT_EQ(relative.error().code, ENOENT);
    EXPECT_EQ(relative.error().path, "missing");
    const auto link = OpenFileAt(folder->get(), "ro", O_RDONLY | O_CLOEXEC);
    EXPECT_TRUE(link);
}

// ---- locks ------------------------------------------------------------------------

TEST(FileIo, AnExclusiveLockShutsOutOtherOpenFilesUntilUnlocked)
{
    test::TempFolder dir;
    const std::string path = (dir.path() / "lock").string();
    auto first = OpenFile(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    auto second = OpenFile(path, O_RDONLY | O_CLOEXEC);
    ASSERT_TRUE(first && second);

    // Locks go through flock. They belong to each open, so a second open of the same path in this
    // process is shut out.
    ASSERT_TRUE(LockFile(first->get(), FileLockMode::Exclusive));
    for (const FileLockMode mode : {FileLockMode::Shared, FileLockMode::Exclusive}) {
        // DontWait makes a held lock fail with EWOULDBLOCK instead of blocking.
        const auto refused = LockFile(second->get(), mode, FileLockWait::DontWait);
        ASSERT_FALSE(refused);
        EXPECT_STREQ(refused.error().call, "flock");
        EXPECT_EQ(refused.error().code, EWOULDBLOCK);
    }
    ASSERT_TRUE(UnlockFile(first->get()));
    EXPECT_TRUE(LockFile(second->get(), FileLockMode::Exclusive, FileLockWait::DontWait));
}

TEST(FileIo, SharedLocksGoTogetherAndKeepAWriterOut)
{
    test::TempFolder dir;
    const std::string path = (dir.path() / "lock").string();
    auto a = OpenFile(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    auto b = OpenFile(path, O_RDONLY | O_CLOEXEC);
    auto c = OpenFile(path, O_RDWR | O_CLOEXEC);
    ASSERT_TRUE(a && b && c);
    ASSERT_TRUE(LockFile(a->get(), FileLockMode::Shared, FileLockWait::DontWait));
    ASSERT_TRUE(LockFile(b->get(), FileLockMode::Shared, FileLockWait::DontWait));
    // One shared lock is enough to refuse an exclusive one; here two are held.
    EXPECT_FALSE(LockFile(c->get(), FileLockMode::Exclusive, FileLockWait::DontWait));
    // Closing a file lets its lock go.
    a->Close();
    b->Close();
    EXPECT_TRUE(LockFile(c->get(), FileLockMode::Exclusive, FileLockWait::DontWait));
}

} // namespace
} // namespace convtaux::platform

// A program that takes the user's locale (every Qt program does) still gets
// the system's error texts in English: the programs that show them speak
// English whatever the user's language.
TEST(SystemErrorText, StaysEnglishUnderAFrenchLocale)
{
    // The locale name is copied because the pointer setlocale returns can be overwritten by the
    // next call. If the French locale is missing, nothing has changed when the test skips.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "fr_FR.UTF-8") == nullptr)
        GTEST_SKIP() << "no French locale on this machine";
    const std::string described = convtaux::platform::SystemError{"open", ENOENT, "/x"}.Describe();
    const std::string english = convtaux::platform::EnglishErrorText(EACCES);
    // The locale is restored before the checks, so later tests run under the original locale.
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(described, "open /x: No such file or directory");
    EXPECT_EQ(english, "Permission denied");
}
