#include "platform/shared_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace convtaux::platform {
namespace {

std::string Uid() { return std::to_string(::geteuid()); }

TEST(SharedMemoryName, PlainNamesKeepTheirTextBehindTheUserPrefix)
{
    EXPECT_EQ(SharedMemoryObjectName("U_ERROR"), "/convtaux-" + Uid() + "-U_ERROR");
    EXPECT_EQ(SharedMemoryObjectName("a.b-c_9"), "/convtaux-" + Uid() + "-a.b-c_9");
}

TEST(SharedMemoryName, OtherNamesAreHashed)
{
    const std::string prefix = "/convtaux-" + Uid() + "-#";
    // sha-256("a/../b") and sha-256("") written out independently.
    EXPECT_EQ(SharedMemoryObjectName("a/../b"),
              prefix + "900ea8b7e0d8fe30857c1bb629272e28cfd7f7af61a81f7b6964b271b69dab69");
    EXPECT_EQ(SharedMemoryObjectName(""),
              prefix + "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    for (std::string name : {std::string("a/../b"), std::string("with space"),
                             std::string(201, 'x'), std::string("caf\xe9")}) {
        const std::string object = SharedMemoryObjectName(name);
        ASSERT_EQ(object.rfind(prefix, 0), 0u) << name;
        EXPECT_EQ(object.size(), prefix.size() + 64) << name;
        EXPECT_EQ(object.find('/', 1), std::string::npos) << name;
    }
    EXPECT_NE(SharedMemoryObjectName("a b"), SharedMemoryObjectName("a c"));
}

class SharedMemoryTest : public ::testing::Test {
protected:
    std::string name_ = "shmtest" + std::to_string(::getpid()) + "_"
                        + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    void TearDown() override { RemoveSharedMemory(name_); }

    std::string DevShmPath() const { return "/dev/shm" + SharedMemoryObjectName(name_); }

    // Makes the object by hand with `mode`, as another program might.
    void PreCreate(mode_t mode, off_t size)
    {
        const int fd = ::shm_open(SharedMemoryObjectName(name_).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::fchmod(fd, mode), 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    }
};

TEST_F(SharedMemoryTest, NewObjectIsPrivateAndSized)
{
    auto handle = CreateSharedMemory(name_, 65699);
    ASSERT_TRUE(handle) << handle.error().Describe();
    struct stat st {};
    ASSERT_EQ(::stat(DevShmPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 65699);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST_F(SharedMemoryTest, SecondOpenReachesTheSameBytes)
{
    auto first = CreateSharedMemory(name_, 9000);
    ASSERT_TRUE(first);
    auto view1 = MapSharedMemoryView(*first, 9000);
    ASSERT_TRUE(view1);
    std::memcpy(static_cast<char *>(*view1) + 8818, "slot", 4);

    auto second = CreateSharedMemory(name_, 9000);
    ASSERT_TRUE(second);
    auto view2 = MapSharedMemoryView(*second, 9000);
    ASSERT_TRUE(view2);
    EXPECT_EQ(std::memcmp(static_cast<char *>(*view2) + 8818, "slot", 4), 0);
}

TEST_F(SharedMemoryTest, ExistingObjectOpenToOthersIsRefused)
{
    for (mode_t mode : {0640, 0604, 0660, 0666}) {
        PreCreate(mode, 9000);
        auto handle = CreateSharedMemory(name_, 9000);
        EXPECT_FALSE(handle) << std::oct << mode;
        if (!handle) {
            EXPECT_EQ(handle.error().code, EACCES);
        }
        RemoveSharedMemory(name_);
    }
}

TEST_F(SharedMemoryTest, ExistingObjectOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the object away";
    PreCreate(0600, 9000);
    ASSERT_EQ(::chown(DevShmPath().c_str(), 65534, 65534), 0);
    auto handle = CreateSharedMemory(name_, 9000);
    ASSERT_FALSE(handle);
    EXPECT_EQ(handle.error().code, EACCES);
}

TEST_F(SharedMemoryTest, SmallerExistingObjectIsGrownWithZeros)
{
    PreCreate(0600, 100);
    auto handle = CreateSharedMemory(name_, 9000);
    ASSERT_TRUE(handle);
    auto view = MapSharedMemoryView(*handle, 9000);
    ASSERT_TRUE(view);
    EXPECT_EQ(static_cast<unsigned char *>(*view)[8999], 0);
}

TEST_F(SharedMemoryTest, RemovedObjectComesBackZeroFilled)
{
    auto first = CreateSharedMemory(name_, 9000);
    ASSERT_TRUE(first);
    auto view1 = MapSharedMemoryView(*first, 9000);
    ASSERT_TRUE(view1);
    std::memset(*view1, 0xA5, 9000);
    RemoveSharedMemory(name_);

    auto again = CreateSharedMemory(name_, 9000);
    ASSERT_TRUE(again);
    auto view2 = MapSharedMemoryView(*again, 9000);
    ASSERT_TRUE(view2);
    const auto *bytes = static_cast<unsigned char *>(*view2);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[8999], 0);
    EXPECT_EQ(static_cast<unsigned char *>(*view1)[0], 0xA5);   // old view still valid
}

TEST_F(SharedMemoryTest, ViewLargerThanTheObjectOrOfSizeZeroFails)
{
    EXPECT_FALSE(CreateSharedMemory(name_, 0));
    auto handle = CreateSharedMemory(name_, 9000);
    ASSERT_TRUE(handle);
    EXPECT_FALSE(MapSharedMemoryView(*handle, 9001));
    EXPECT_FALSE(MapSharedMemoryView(*handle, 0));
    EXPECT_FALSE(MapSharedMemoryView(SharedMemoryHandle{}, 10));
}

} // namespace
} // namespace convtaux::platform
