/*
 * Tests SysResult<void>, which holds success or a SystemError, and UniqueFd, the sole owner of one
 * POSIX descriptor. UniqueFd closes its descriptor when it ends, when it is given another, or on
 * Close, but not after a move or Release. Whether a number is still open is checked through fcntl,
 * which fails on a closed number.
 */
#include "platform/posix/unique_fd.h"

#include "platform/posix/file_io.h"
#include "platform/posix/system_call.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace convtaux::platform {
namespace {

bool IsOpen(int fd)
{
    // F_GETFD returns -1 for a number that is not open.
    return ::fcntl(fd, F_GETFD) != -1;
}

// A descriptor of our own that nothing else holds.
int FreshDescriptor()
{
    // A pipe yields two new descriptors; closing the write end leaves one read end that only the
    // caller holds, and O_CLOEXEC keeps it out of children.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    ::close(fds[1]);
    return fds[0];
}

// ---- SysResult<void> ----------------------------------------------------------

TEST(SysResultVoid, SucceedsByDefaultAndCarriesTheErrorOfAFailure)
{
    const SysResult<void> done;
    EXPECT_TRUE(done);

    const SysResult<void> failed = SystemError{"fsync", EIO, "/x"};
    ASSERT_FALSE(failed);
    EXPECT_STREQ(failed.error().call, "fsync");
    EXPECT_EQ(failed.error().code, EIO);
    // Describe joins the call, the path and the error text of the code.
    EXPECT_EQ(failed.error().Describe(), "fsync /x: Input/output error");

    // Through the calls of this folder: the errno of the call that failed.
    const auto synced = SyncFile(-1);
    ASSERT_FALSE(synced);
    EXPECT_STREQ(synced.error().call, "fsync");
    EXPECT_EQ(synced.error().code, EBADF);
}

TEST(SysResultVoid, WithoutValueKeepsTheOutcomeAndTheError)
{
    EXPECT_TRUE(WithoutValue(SysResult<int>(7)));
    const auto failed = WithoutValue(SysResult<int>(SystemError{"open", ENOENT, "a.ini"}));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().Describe(), "open a.ini: No such file or directory");
}

// ---- UniqueFd -----------------------------------------------------------------------

TEST(UniqueFd, ADescriptorIsClosedOnceWhenItsLastOwnerGoes)
{
    const int raw = FreshDescriptor();
    ASSERT_GE(raw, 0);
    {
        UniqueFd first(raw);
        UniqueFd second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.get(), raw);
        std::vector<UniqueFd> owners;
        owners.push_back(std::move(second));
        // reserve(64) reallocates the vector and moves the UniqueFd inside it; the moved-from
        // element must close nothing.
        owners.reserve(64);   // moves the owner again
        {
            UniqueFd moved;
            moved = std::move(owners.front());
        }   // the owner that goes closes it
        EXPECT_FALSE(IsOpen(raw));
        // The emptied owners close nothing: a descriptor that reuses the
        // number stays open after them.
        const int reused = FreshDescriptor();
        // POSIX returns the lowest free number, so the new descriptor takes raw's number again
        // once no other thread has opened one meanwhile.
        ASSERT_EQ(reused, raw);
        owners.clear();
        EXPECT_TRUE(IsOpen(reused));
        ::close(reused);
    }
    EXPECT_FALSE(IsOpen(raw));
}

TEST(UniqueFd, GivingAnOwnerAnotherDescriptorClosesItsOwn)
{
    const int a = FreshDescriptor();
    const int b = FreshDescriptor();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    UniqueFd owner(a);
    owner = UniqueFd(b);
    EXPECT_FALSE(IsOpen(a));
    EXPECT_TRUE(IsOpen(b));
    const int released = owner.Release();
    EXPECT_EQ(released, b);
    EXPECT_FALSE(owner);
    // Close on an empty owner does nothing and reports success.
    EXPECT_TRUE(owner.Close());   // nothing to close
    EXPECT_TRUE(IsOpen(b));
    ::close(b);
}

TEST(UniqueFd, CloseReportsTheErrorOfTheCloseAndOwnsNothingAfterwards)
{
    const int raw = FreshDescriptor();
    ASSERT_GE(raw, 0);
    UniqueFd owner(raw);
    ASSERT_EQ(::close(raw), 0);   // closed behind the owner's back
    const auto closed = owner.Close();
    ASSERT_FALSE(closed);
    EXPECT_STREQ(closed.error().call, "close");
    // Close passes on close()'s errno, here EBADF since the number was already closed, and the
    // owner lets go of it all the same.
    EXPECT_EQ(closed.error().code, EBADF);
    EXPECT_FALSE(owner);
    EXPECT_TRUE(owner.Close());
}

} // namespace
} // namespace convtaux::platform
