#include "platform/posix/file_lock.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace convtaux::platform {
namespace {

using namespace std::chrono_literals;

// Every open() below makes a description of its own: OFD locks of two
// descriptions conflict even inside one process.
class FileLockTest : public ::testing::Test {
protected:
    int Open(int flags)
    {
        const int fd = ::open(file_.c_str(), flags | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        return fd;
    }
    void TearDown() override
    {
        for (int fd : opened_)
            ::close(fd);
    }
    int Keep(int fd)
    {
        opened_.push_back(fd);
        return fd;
    }

    test::TempFolder folder_;
    std::string file_ = (folder_.path() / "records.LOG").string();
    std::vector<int> opened_;
};

TEST_F(FileLockTest, OnlyAWritableDescriptorTakesIt)
{
    const int writer = Keep(Open(O_RDWR | O_CREAT));
    const int reader = Keep(Open(O_RDONLY));
    EXPECT_EQ(LockForWriting(reader, 0ms), WriteLockOutcome::Unavailable);
    EXPECT_EQ(LockForWriting(writer, 0ms), WriteLockOutcome::Taken);
}

TEST_F(FileLockTest, AnotherWritersLockIsWaitedForThenGivenUp)
{
    const int first = Keep(Open(O_RDWR | O_CREAT));
    const int second = Keep(Open(O_RDWR));
    ASSERT_EQ(LockForWriting(first, 0ms), WriteLockOutcome::Taken);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LockForWriting(second, 200ms), WriteLockOutcome::TimedOut);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 200ms);      // it did wait the whole patience...
    EXPECT_LT(waited, 60s);        // ...and did not hang

    ::close(first);                // closing the description releases it
    opened_.erase(opened_.begin());
    EXPECT_EQ(LockForWriting(second, 0ms), WriteLockOutcome::Taken);
}

TEST_F(FileLockTest, ReadersCannotHoldWritersUp)
{
    const int writer = Keep(Open(O_RDWR | O_CREAT));
    const int reader = Keep(Open(O_RDONLY));

    // flock on a read-only descriptor is a lock of another kind: no conflict.
    ASSERT_EQ(::flock(reader, LOCK_EX), 0);
    EXPECT_EQ(LockForWriting(writer, 10s), WriteLockOutcome::Taken);
    ::close(writer);
    opened_.erase(opened_.begin());

    // A read lock does conflict, but is not waited for.
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(reader, F_OFD_SETLK, &lock), 0);
    const int next = Keep(Open(O_RDWR));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LockForWriting(next, 10s), WriteLockOutcome::HeldByReaders);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

} // namespace
} // namespace convtaux::platform
