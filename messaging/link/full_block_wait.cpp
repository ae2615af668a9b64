/*
 * Polls a reserve callback every kPause until it yields an area or kPatience passes, checking the
 * receiver before each try. A wait that times out sets a rest period, and calls during it return
 * nil at once. A test hook, kept in a function-local static, runs before each look.
 */
#include "messaging/link/full_block_wait.h"

#include <thread>
#include <utility>

namespace convtaux {
namespace {

std::function<void()> &BeforeLook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void SetFullBlockWaitHook(std::function<void()> hook)
{
    BeforeLook() = std::move(hook);
}

std::uint8_t *FullBlockWait::Await(const std::function<std::uint8_t *()> &reserve,
                                   const std::function<bool()> &receiverGone)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    if (start < restUntil_)
        return nullptr;
    const Clock::time_point deadline = start + kPatience;
    for (;;) {
        // A copy: the hook may remove itself.
        if (const std::function<void()> hook = BeforeLook())
            hook();
        if (receiverGone())
            return nullptr;
        if (std::uint8_t *area = reserve())
            return area;
        if (Clock::now() >= deadline) {
            // The rest counts from the end of the failed wait: a wait starting at 0 ends near 50
            // ms, and calls return nil until about 1.05 s.
            restUntil_ = Clock::now() + kRest;
            return nullptr;
        }
        std::this_thread::sleep_for(kPause);
    }
}

} // namespace convtaux
