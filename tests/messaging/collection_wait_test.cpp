// The reporter's wait for its record's collection, with the server's steps
// played at the exact moment between the reporter's look at its item and its
// take-back.
#include "messaging/slot_buffer/collection_wait.h"

#include "messaging/slot_buffer/buffer_module.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace convtaux {
namespace {

using report::AwaitCollection;
using report::Collection;

class CollectionWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitSharedBufferModule();
        TPError *err = nullptr;
        buffer_.Pinit(0, 0, 1, 4, 720, bmShared, err);
        memory_.assign(static_cast<std::size_t>(buffer_.TotalSize()), 0);
        buffer_.FAlloc(memory_.data());
        ASSERT_EQ(buffer_.Err().Code, 0);
    }
    void TearDown() override { report::SetBeforeTakeBackHook({}); }

    // Reserves the first free item and sends `fill` bytes in it, as a
    // reporter does; its token.
    ItemToken Send(unsigned char fill)
    {
        std::uint8_t *data = nullptr;
        const std::uint16_t id = buffer_.FGetItem(data);
        EXPECT_NE(data, nullptr);
        const ItemToken token{id, buffer_.ReservedGeneration_()};
        std::array<std::uint8_t, 720> record{};
        record.fill(fill);
        EXPECT_EQ(buffer_.FSendItemFrom(token, record.data(), record.size())->Code, 0);
        return token;
    }
    // What the server does with a record it has in its log.
    void CollectAndFree(std::uint16_t id)
    {
        ASSERT_TRUE(buffer_.ChangeItemState(id, kItemSent, kItemCollecting));
        ASSERT_TRUE(buffer_.ChangeItemState(id, kItemCollecting, kItemFree));
    }
    unsigned char FirstByteOf(std::uint16_t id) const
    {
        TItemDesc desc{};
        std::uint8_t *data = nullptr;
        return buffer_.ReadItem(id, desc, data) && data != nullptr ? data[0] : 0;
    }

    std::vector<std::uint8_t> memory_;
    TOBuffer buffer_;
};

// What happens between the reporter's last look and its take-back decides.
TEST_F(CollectionWaitTest, TakesBackOnlyItsOwnReservation)
{
    struct Case {
        const char *name;
        bool serverCollects;    // logs and frees the item meanwhile
        int otherSends;         // then another reporter sends into it (0: none)
        Collection expected;
    };
    const Case cases[] = {
        {"nothing happens: taken back", false, 0, Collection::TakenBack},
        {"collected meanwhile", true, 0, Collection::Collected},
        {"collected, then another record in the item", true, 'B', Collection::Collected},
        {"collected, then the same bytes from another reporter", true, 'A', Collection::Collected},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const ItemToken mine = Send('A');
        std::optional<ItemToken> other;
        report::SetBeforeTakeBackHook([&] {
            report::SetBeforeTakeBackHook({});   // once
            if (c.serverCollects)
                CollectAndFree(mine.id);
            if (c.otherSends != 0)
                other = Send(static_cast<unsigned char>(c.otherSends));
        });
        EXPECT_EQ(AwaitCollection(buffer_, mine, std::chrono::milliseconds(0)), c.expected);
        if (other) {
            // The other reporter's record is untouched, still waiting for the server.
            ASSERT_EQ(other->id, mine.id);
            EXPECT_EQ(buffer_.ItemWordOf(other->id), (ItemWord{kItemSent, other->generation}));
            EXPECT_EQ(FirstByteOf(other->id), c.otherSends);
        } else {
            EXPECT_EQ(buffer_.ItemStateOf(mine.id), kItemFree);
        }
        TearDown();
    }
}

// A later look does not mistake another reservation of the same item for
// its own, whatever the item holds.
TEST_F(CollectionWaitTest, AnItemSentAgainByAnotherCountsAsCollected)
{
    const ItemToken mine = Send('A');
    CollectAndFree(mine.id);
    const ItemToken other = Send('A');
    ASSERT_EQ(other.id, mine.id);
    EXPECT_EQ(AwaitCollection(buffer_, mine, std::chrono::milliseconds(0)), Collection::Collected);
    EXPECT_EQ(buffer_.ItemWordOf(other.id), (ItemWord{kItemSent, other.generation}));
}

} // namespace
} // namespace convtaux
