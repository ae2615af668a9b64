// Blocks of random bytes, as a faulty or hostile peer could leave in shared
// memory, handed to a subscriber and to every item operation: each is refused
// or handled, and nothing is ever read or written outside the block (the
// sanitizer build checks the last part: the vectors are exactly the view).

#include "messaging/slot_buffer/buffer_module.h"
#include "messaging/slot_buffer/global_mem_codec.h"
#include "messaging/slot_buffer/tobuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace convtaux {
namespace {

// Random bytes; with some probability a header that passes the checks, so
// the item operations see random descriptors behind a plausible header.
std::vector<std::uint8_t> RandomBlock(std::mt19937 &rng)
{
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> size(0, 66000);
    std::vector<std::uint8_t> memory(size(rng));
    for (auto &b : memory)
        b = static_cast<std::uint8_t>(byte(rng));
    if (memory.size() >= kBlockHeaderSize && byte(rng) < 192) {
        BlockView block(memory.data(), memory.size());
        block.SetMarker(kBlockMarker);
        if (byte(rng) < 128) {
            const std::uint16_t size16 = static_cast<std::uint16_t>(byte(rng) * 4);
            const std::uint16_t room = static_cast<std::uint16_t>(
                size16 ? std::min<std::size_t>((memory.size() - kBlockHeaderSize) / size16, 1100) : 1100);
            block.SetBuffNumber(room);
            block.SetBuffSize(size16);
        }
        if (byte(rng) < 128)
            block.SetUseNumber(static_cast<std::uint16_t>(byte(rng) * 300));
    }
    return memory;
}

void Exercise(TOBuffer &buffer, std::mt19937 &rng, std::size_t writeBytes)
{
    std::uniform_int_distribution<int> id(0, 1300);
    for (int round = 0; round < 40; ++round) {
        std::uint8_t *data = nullptr;
        buffer.FGetItem(data);
        if (data != nullptr)
            std::memset(data, 0x5A, writeBytes);
        buffer.FSendItem(static_cast<std::uint16_t>(id(rng)));
        buffer.FKillItem(static_cast<std::uint16_t>(id(rng)));
        TItemDesc desc{};
        std::uint8_t *seen = nullptr;
        if (buffer.ReadItem(static_cast<std::uint16_t>(id(rng)), desc, seen) && seen != nullptr)
            std::memset(seen, 0xA5, writeBytes);
        buffer.FAddSubscriber();
    }
    buffer.PKillAll();
    buffer.FRestorBootState();
    buffer.PDoneVirt();
}

TEST(TOBufferGarbage, RandomBlocksAreRefusedOrHandledWithinTheirBounds)
{
    InitSharedBufferModule();
    std::mt19937 rng(20260101);
    int accepted = 0;
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<std::uint8_t> memory = RandomBlock(rng);
        TOBuffer buffer;
        buffer.FSubscribe(memory.empty() ? nullptr : memory.data(), memory.size());
        const int code = buffer.Err().Code;
        ASSERT_TRUE(code == 0 || code == 6 || code == 10) << trial;
        accepted += code == 0;
        // An error-report link writes whole records whatever the block says.
        TOBuffer::Impl::SetMinItemBytes(buffer, (trial % 2) ? 720 : 0);
        Exercise(buffer, rng, std::max<std::size_t>(TOBuffer::Impl::MinItemBytes(buffer), buffer.BuffSize()));
    }
    EXPECT_GT(accepted, 20);   // the item operations ran on accepted blocks too
}

} // namespace
} // namespace convtaux
