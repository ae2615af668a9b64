/*
 * Tests the named and unnamed shared memory blocks kept as files in a private runtime folder. It
 * covers how a name becomes a file name, the files' mode, size and disk space, and reopening and
 * replacing a block. It also covers refusing files that others can reach, the per-name lock that
 * marks an owner, and the tidy-up of blocks whose owner is gone. The fixture points
 * XDG_RUNTIME_DIR at a fresh folder for each test and names its block after the running test, so
 * tests never share files. The last two tests check the runtime folder that block paths are built
 * under.
 */
#include "platform/posix/shared_memory.h"

#include "platform/posix/runtime_folder.h"
#include "tests/platform/scoped_runtime_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace convtaux::platform {
namespace {

namespace fs = std::filesystem;

TEST(SharedMemoryName, PlainNamesStayOtherNamesAreHashed)
{
    // Names made only of ordinary characters are used as the file name unchanged, dots included.
    EXPECT_EQ(SharedMemoryFileName("U_ERROR"), "U_ERROR");
    EXPECT_EQ(SharedMemoryFileName("MSG_SERV.EXE"), "MSG_SERV.EXE");
    // sha-256("a/../b") and sha-256("") written out independently.
    EXPECT_EQ(SharedMemoryFileName("a/../b"), "#900ea8b7e0d8fe30857c1bb629272e28cfd7f7af61a81f7b6964b271b69dab69");
    // Even the empty name is hashed, so no name maps to an empty file name.
    EXPECT_EQ(SharedMemoryFileName(""), "#e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Nothing can name a lock file, a hidden file or reach outside the folder.
    for (std::string name : {std::string("a/../b"), std::string("with space"), std::string(201, 'x'),
                             std::string("caf\xe9"), std::string("X.lock"), std::string(".."),
                             std::string(".hidden")}) {
        // Whatever the name, a hashed file name is '#' and 64 hex digits, 65 bytes in all, so it
        // cannot start with '.', hold a '/' or end in ".lock".
        const std::string file = SharedMemoryFileName(name);
        EXPECT_EQ(file.size(), 65u) << name;
        EXPECT_EQ(file[0], '#') << name;
    }
}

class SharedMemoryTest : public ::testing::Test {
protected:
    // Lives for the whole test, so every block path the test computes lies inside this test's
    // fresh runtime folder.
    testing::ScopedRuntimeDir runtime_;
    // The block name carries the running test's name, so a leftover file from one test never meets
    // another.
    std::string name_ = "shmtest_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());

    std::string Path() const { return *SharedMemoryPath(name_); }
    // Makes the block file by hand with `mode`, as another program might.
    void PreCreate(mode_t mode, off_t size)
    {
        // Created as 0600 and then fchmod-ed because open's mode is cut by the umask while fchmod
        // sets the exact bits; O_EXCL fails on an existing file, so a block must be removed before
        // PreCreate runs again.
        const int fd = ::open(Path().c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::fchmod(fd, mode), 0);
        // ftruncate only sets the length and reserves no space, leaving a sparse file that the
        // space test relies on.
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    }
};

TEST_F(SharedMemoryTest, BlocksLiveAsPrivateFilesInTheRuntimeFolder)
{
    EXPECT_EQ(*SharedMemoryFolder(), runtime_.Path() + "/convtaux-blocks");
    auto handle = CreateFreshSharedMemory(name_, 65699);
    ASSERT_TRUE(handle) << handle.error().Describe();
    // The file must have exactly the asked size, mode 0600 and this user as owner, and its folder
    // mode 0700.
    struct stat st {};
    ASSERT_EQ(::stat(Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 65699);
    EXPECT_EQ(st.st_uid, ::geteuid());
    ASSERT_EQ(::stat(SharedMemoryFolder()->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(SharedMemoryTest, OpeningReachesTheSameBytesAndAFreshBlockReplacesThem)
{
    // Opening a name that was never created fails with ENOENT instead of making a block.
    EXPECT_EQ(OpenSharedMemory(name_, 9000).error().code, ENOENT);
    auto first = CreateFreshSharedMemory(name_, 9000);
    ASSERT_TRUE(first);
    void *view1 = *MapSharedMemoryView(*first, 9000);
    std::memcpy(static_cast<char *>(view1) + 8818, "slot", 4);

    // Asked with size 0, the open reports the file's own size, 9000.
    auto second = OpenSharedMemory(name_, 0);   // at its own size
    ASSERT_TRUE(second);
    EXPECT_EQ(second->size, 9000u);
    void *view2 = *MapSharedMemoryView(*second, 9000);
    EXPECT_EQ(std::memcmp(static_cast<char *>(view2) + 8818, "slot", 4), 0);

    // A fresh block under a used name reads as zeros while the first view keeps its marker, so the
    // fresh block is a new file, not the old one cleared in place.
    auto fresh = CreateFreshSharedMemory(name_, 9000);
    ASSERT_TRUE(fresh);
    void *view3 = *MapSharedMemoryView(*fresh, 9000);
    EXPECT_EQ(static_cast<char *>(view3)[8818], 0);
    EXPECT_EQ(std::memcmp(static_cast<char *>(view1) + 8818, "slot", 4), 0);   // old views keep theirs
}

TEST_F(SharedMemoryTest, ExistingBlockOpenToOthersOrNotAFileIsRefused)
{
    // Any read or write bit for group or others, alone or together, gets an existing block refused
    // with EACCES.
    for (mode_t mode : {0640, 0604, 0660, 0666}) {
        PreCreate(mode, 9000);
        auto handle = OpenSharedMemory(name_, 9000);
        ASSERT_FALSE(handle) << std::oct << mode;
        EXPECT_EQ(handle.error().code, EACCES);
        RemoveSharedMemory(name_);
    }
    // A symbolic link at the block's path is refused as well, so opening does not follow it
    // elsewhere.
    ASSERT_EQ(::symlink("/etc/passwd", Path().c_str()), 0);
    EXPECT_FALSE(OpenSharedMemory(name_, 10));
}

TEST_F(SharedMemoryTest, ExistingBlockOfAnotherUserIsRefused)
{
    // Giving a file to another uid takes root, so the test is skipped otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the block away";
    PreCreate(0600, 9000);
    ASSERT_EQ(::chown(Path().c_str(), 65534, 65534), 0);
    auto handle = OpenSharedMemory(name_, 9000);
    ASSERT_FALSE(handle);
    EXPECT_EQ(handle.error().code, EACCES);
}

TEST_F(SharedMemoryTest, SmallerExistingBlockIsGrownWithZeros)
{
    // The 100-byte file opened at 9000 is lengthened, and the new tail reads as zero down to its
    // last byte, 8999.
    PreCreate(0600, 100);
    auto handle = OpenSharedMemory(name_, 9000);
    ASSERT_TRUE(handle);
    auto view = MapSharedMemoryView(*handle, 9000);
    ASSERT_TRUE(view);
    EXPECT_EQ(static_cast<unsigned char *>(*view)[8999], 0);
}

// Every byte of a block has its space once it is made or opened: a view
// written later never meets a full folder (that would be a SIGBUS).  A
// block made sparse by another program is given its space on opening.
TEST_F(SharedMemoryTest, BlocksHaveTheirSpaceWhenMadeAndWhenOpened)
{
    // st_blocks counts 512-byte units, so this gives the bytes actually reserved, which a sparse
    // file keeps below its length.
    auto allocatedBytes = [this] {
        struct stat st {};
        EXPECT_EQ(::stat(Path().c_str(), &st), 0);
        return static_cast<long long>(st.st_blocks) * 512;
    };
    auto made = CreateFreshSharedMemory(name_, 65699);
    ASSERT_TRUE(made) << made.error().Describe();
    EXPECT_GE(allocatedBytes(), 65699);
    CloseSharedMemory(*made);

    RemoveSharedMemory(name_);
    PreCreate(0600, 65699);   // sparse: no space behind it yet
    ASSERT_LT(allocatedBytes(), 65699);
    // Opening must reserve the missing space, lifting the count from below 65699 to at least
    // 65699.
    auto opened = OpenSharedMemory(name_, 65699);
    ASSERT_TRUE(opened) << opened.error().Describe();
    EXPECT_GE(allocatedBytes(), 65699);
    CloseSharedMemory(*opened);
}

TEST_F(SharedMemoryTest, UnnamedMemoryIsZeroFilledAndLeavesNoFile)
{
    // Nothing appears in the blocks folder, yet the pages still start as zeros; a size of zero is
    // refused.
    auto handle = UnnamedSharedMemory(64979);
    ASSERT_TRUE(handle);
    auto view = MapSharedMemoryView(*handle, 64979);
    ASSERT_TRUE(view);
    EXPECT_EQ(static_cast<unsigned char *>(*view)[64978], 0);
    EXPECT_TRUE(fs::is_empty(*SharedMemoryFolder()));
    EXPECT_FALSE(UnnamedSharedMemory(0));
}

TEST_F(SharedMemoryTest, ViewLargerThanTheBlockOrOfSizeZeroFails)
{
    EXPECT_FALSE(CreateFreshSharedMemory(name_, 0));
    auto handle = CreateFreshSharedMemory(name_, 9000);
    ASSERT_TRUE(handle);
    // A view one byte past the block, an empty view, and a view of a default handle holding no
    // block are all refused.
    EXPECT_FALSE(MapSharedMemoryView(*handle, 9001));
    EXPECT_FALSE(MapSharedMemoryView(*handle, 0));
    EXPECT_FALSE(MapSharedMemoryView(SharedMemoryHandle{}, 10));
}

TEST_F(SharedMemoryTest, OneOwnerAtATimeAndReleaseRemovesBothFiles)
{
    auto lock = LockSharedMemoryName(name_);
    ASSERT_TRUE(lock) << lock.error().Describe();
    // While the first lock is held, a second attempt fails with EBUSY even from this same process.
    auto second = LockSharedMemoryName(name_);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().code, EBUSY);
    ASSERT_TRUE(CreateFreshSharedMemory(name_, 9000));

    // Releasing removes the block file and its ".lock" file, after which the name can be locked
    // again.
    ReleaseSharedMemoryName(name_, std::move(*lock));
    EXPECT_FALSE(fs::exists(Path()));
    EXPECT_FALSE(fs::exists(Path() + ".lock"));
    auto again = LockSharedMemoryName(name_);
    ASSERT_TRUE(again);
    ReleaseSharedMemoryName(name_, std::move(*again));
}

TEST_F(SharedMemoryTest, TidyingKeepsLiveOwnersBlocksAndAsksAboutDeadOnes)
{
    const std::string live = name_ + "_live", dead = name_ + "_dead", kept = name_ + "_kept";
    auto liveLock = LockSharedMemoryName(live);
    ASSERT_TRUE(liveLock);
    for (const std::string &name : {live, dead, kept})
        ASSERT_TRUE(CreateFreshSharedMemory(name, 9000));
    for (const std::string &name : {dead, kept}) {
        // Locking and at once closing leaves a ".lock" file nobody holds, as an owner that died
        // would.
        auto lock = LockSharedMemoryName(name);   // owners that died: lock files nobody holds
        ASSERT_TRUE(lock);
        lock->Close();
    }
    // A lock file with no block beside it; chmod sets 0600 exactly, whatever the umask left on the
    // new file.
    std::ofstream(*SharedMemoryFolder() + "/orphan.lock").put('x');
    ::chmod((*SharedMemoryFolder() + "/orphan.lock").c_str(), 0600);

    std::vector<std::string> asked;
    // Only blocks whose lock is not held are asked about, each with an open handle; a true answer
    // removes the block and its lock file, and the count returned is of removed blocks, here just
    // dead.
    const std::size_t removed = RemoveUnownedSharedMemory([&](const std::string &file, const SharedMemoryHandle &h) {
        asked.push_back(file);
        EXPECT_EQ(h.size, 9000u);
        return file == dead;
    });
    EXPECT_EQ(removed, 1u);
    // Sorted because the order of asking follows the folder walk, which the test does not fix.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{dead, kept}));
    EXPECT_TRUE(fs::exists(*SharedMemoryPath(live)));
    EXPECT_FALSE(fs::exists(*SharedMemoryPath(dead)));
    EXPECT_FALSE(fs::exists(*SharedMemoryPath(dead) + ".lock"));
    EXPECT_TRUE(fs::exists(*SharedMemoryPath(kept)));
    // The lock file without a block is removed, and no question was asked about it.
    EXPECT_FALSE(fs::exists(*SharedMemoryFolder() + "/orphan.lock"));
    ReleaseSharedMemoryName(live, std::move(*liveLock));
}

TEST(RuntimeFolder, AFolderMadeByAnotherUserIsNeverUsedAndTheErrorNamesIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    testing::ScopedRuntimeDir runtime;
    const std::string planted = runtime.Path() + "/convtaux-blocks";
    ASSERT_EQ(::mkdir(planted.c_str(), 0700), 0);
    // The mode is right but the owner is another uid, so only an owner check can refuse it.
    ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
    auto folder = PrivateRuntimeFolder("blocks");
    ASSERT_FALSE(folder);
    // The error text must carry the planted folder's path.
    EXPECT_NE(folder.error().Describe().find(planted), std::string::npos) << folder.error().Describe();
    EXPECT_FALSE(CreateFreshSharedMemory("x", 10));
    ::rmdir(planted.c_str());
}

TEST(RuntimeFolder, FolderOpenToOthersIsRefused)
{
    testing::ScopedRuntimeDir runtime;
    const std::string planted = runtime.Path() + "/convtaux-blocks";
    ASSERT_EQ(::mkdir(planted.c_str(), 0755), 0);
    ::chmod(planted.c_str(), 0755);
    EXPECT_FALSE(PrivateRuntimeFolder("blocks"));
    ::rmdir(planted.c_str());
}

} // namespace
} // namespace convtaux::platform
