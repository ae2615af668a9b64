// The CLI's block streams keep the error of the call that failed, typed: the
// program words it where it tells the user.
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/posix/unique_fd.h"
#include "tools/cli/block_streams.h"

namespace convtaux::cli {
namespace {

TEST(BlockInput, AFolderStopsTheReadingWithItsError)
{
    const platform::UniqueFd folder(open("/", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(folder);
    BlockInput input(folder.get());
    EXPECT_TRUE(input.Status());
    EXPECT_FALSE(input.Refill());
    ASSERT_FALSE(input.Status());
    EXPECT_EQ(input.Status().error().code, EISDIR);
    // Stopped for good: no second read.
    EXPECT_FALSE(input.Refill());
    EXPECT_EQ(input.Status().error().code, EISDIR);
}

TEST(BlockInput, TheEndIsNoError)
{
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    const platform::UniqueFd reading(ends[0]);
    {
        const platform::UniqueFd writing(ends[1]);
        ASSERT_EQ(write(writing.get(), "12\n3", 4), 4);
    }
    BlockInput input(reading.get());
    ASSERT_TRUE(input.Refill());
    EXPECT_EQ(input.NextLine(), "12");
    EXPECT_FALSE(input.Refill());
    EXPECT_TRUE(input.Status());
    EXPECT_EQ(input.Buffered(), "3");
}

TEST(BlockOutput, AFullDiskIsTheFirstFailedWriteAndStays)
{
    const platform::UniqueFd full(open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(full);
    BlockOutput output(full.get());
    output.Append("15244.90\n");
    EXPECT_TRUE(output.Status());  // nothing written yet
    EXPECT_FALSE(output.Flush());
    ASSERT_FALSE(output.Status());
    EXPECT_EQ(output.Status().error().code, ENOSPC);
    output.Append('x');
    EXPECT_FALSE(output.Flush());
    EXPECT_EQ(output.Status().error().code, ENOSPC);
}

} // namespace
} // namespace convtaux::cli
