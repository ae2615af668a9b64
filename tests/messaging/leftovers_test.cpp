#include "messaging/slot_buffer/leftovers.h"

#include "messaging/slot_buffer/tobuffer.h"
#include "platform/posix/shared_memory.h"
#include "platform/posix/thread_messages.h"
#include "tests/platform/scoped_runtime_dir.h"
#include "tests/support/opened_queue.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace convtaux {
namespace {

namespace fs = std::filesystem;

// Lays a block of 3 items out under `name`, as a receiver would, with item 0
// in `state`; the receiver's lock is let go (it has died) unless `keepLock`.
void LeaveBlock(const std::string &name, ItemState state, bool keepLock = false)
{
    auto lock = platform::LockSharedMemoryName(name);
    ASSERT_TRUE(lock);
    const std::size_t size = 3 * 720 + 8819;
    auto file = platform::CreateFreshSharedMemory(name, size);
    ASSERT_TRUE(file);
    void *view = *platform::MapSharedMemoryView(*file, size);
    TOBuffer buffer;
    TPError *err = nullptr;
    buffer.Pinit(0, 0, 1, 3, 720, bmShared, err);
    buffer.FAlloc(view);
    if (state != ItemState{0, 0}) {
        std::uint8_t *data = nullptr;
        buffer.FGetItem(data);
        ASSERT_TRUE(buffer.ChangeItemState(0, {1, 0}, state));
    }
    platform::UnmapSharedMemoryView(view, size);
    platform::CloseSharedMemory(*file);
    if (keepLock)
        (void)lock->Release();   // a live receiver's: held until the process ends
    else
        lock->Close();
}

bool Exists(const std::string &name) { return fs::exists(*platform::SharedMemoryPath(name)); }

TEST(Leftovers, WhatKilledProcessesLeftGoesUnlessRecordsStillWaitInIt)
{
    testing::ScopedRuntimeDir runtime;
    const platform::ThreadMessageQueue live = test::OpenedQueue(4'000'000'021u);
    const std::string stale = *platform::ThreadQueuePath(4'000'000'022u);
    ASSERT_EQ(::mkfifo(stale.c_str(), 0600), 0);

    LeaveBlock("empty", {0, 0});
    LeaveBlock("reserved", {1, 0});          // its sender died too: nothing to collect
    LeaveBlock("waiting", {1, 1});           // a record for the next receiver
    LeaveBlock("taken", {1, 2});             // maybe not written yet
    LeaveBlock("owned", {0, 0}, true);       // its receiver lives

    const Leftovers removed = RemoveLeftovers();
    EXPECT_EQ(removed.queues, 1u);
    EXPECT_EQ(removed.blocks, 2u);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(platform::ThreadQueueIsLive(4'000'000'021u));
    EXPECT_FALSE(Exists("empty"));
    EXPECT_FALSE(fs::exists(*platform::SharedMemoryPath("empty") + ".lock"));
    EXPECT_FALSE(Exists("reserved"));
    EXPECT_TRUE(Exists("waiting"));
    EXPECT_TRUE(Exists("taken"));
    EXPECT_TRUE(Exists("owned"));
}

} // namespace
} // namespace convtaux
