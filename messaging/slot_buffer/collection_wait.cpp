#include "messaging/slot_buffer/collection_wait.h"

#include <thread>
#include <utility>

namespace convtaux::report {
namespace {

constexpr std::chrono::milliseconds kPoll{1};
// How long an item being written ({1,2}) is waited for past `wait`.
constexpr std::chrono::seconds kWritingPatience{3};

std::function<void()> &BeforeTakeBack()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void SetBeforeTakeBackHook(std::function<void()> hook)
{
    BeforeTakeBack() = std::move(hook);
}

Collection AwaitCollection(TOBuffer &buffer, ItemToken sent, std::chrono::milliseconds wait)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + wait;
    const Clock::time_point lastChance = deadline + kWritingPatience;
    for (;;) {
        const ItemWord word = buffer.ItemWordOf(sent.id);
        const Clock::time_point now = Clock::now();
        // Released since (maybe reserved and sent again by another), or
        // logged by a next server that left it collected.
        if (word.state.used == 0 || word.generation != sent.generation || word.state == kItemCollected)
            return Collection::Collected;
        if (word.state == kItemSent) {
            if (now >= deadline) {
                // A copy: the hook may remove itself.
                if (const std::function<void()> hook = BeforeTakeBack())
                    hook();
                if (buffer.ChangeItemState(sent, kItemSent, kItemFree))
                    return Collection::TakenBack;
                continue;   // it changed meanwhile: look again
            }
        } else if (now >= lastChance) {
            return Collection::Unknown;   // taken by a server that stopped while writing it
        }
        std::this_thread::sleep_for(kPoll);
    }
}

} // namespace convtaux::report
