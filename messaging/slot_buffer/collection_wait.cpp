#include "messaging/slot_buffer/collection_wait.h"

#include <cstring>
#include <thread>

namespace convtaux::report {
namespace {

constexpr std::chrono::milliseconds kPoll{1};
// How long an item being written ({1,2}) is waited for past `wait`.
constexpr std::chrono::seconds kWritingPatience{3};

// Still sent, with our record in it.
bool StillOurs(const TOBuffer &buffer, std::uint16_t id, std::span<const unsigned char> sent)
{
    TItemDesc desc{};
    std::uint8_t *data = nullptr;
    return buffer.ItemStateOf(id) == kItemSent && buffer.ReadItem(id, desc, data) && data != nullptr
           && buffer.BuffSize >= sent.size() && std::memcmp(data, sent.data(), sent.size()) == 0;
}

} // namespace

Collection AwaitCollection(TOBuffer &buffer, std::uint16_t id, std::span<const unsigned char> sent,
                           std::chrono::milliseconds wait)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + wait;
    const Clock::time_point lastChance = deadline + kWritingPatience;
    for (;;) {
        const ItemState state = buffer.ItemStateOf(id);
        const Clock::time_point now = Clock::now();
        if (state == kItemSent) {
            if (!StillOurs(buffer, id, sent))
                return Collection::Collected;   // freed, then another reporter's record
            if (now >= deadline && buffer.ChangeItemState(id, kItemSent, kItemFree))
                return Collection::TakenBack;
        } else if (state.used == 0 || state.sent == kSentNot || state.sent == kSentCollected) {
            return Collection::Collected;   // freed (maybe reserved again), or logged by a next server
        } else if (now >= lastChance) {
            return Collection::Unknown;     // taken by a server that stopped while writing it
        }
        std::this_thread::sleep_for(kPoll);
    }
}

} // namespace convtaux::report
