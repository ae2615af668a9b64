#pragma once
// An emitter that finds every item of its receiver's block taken waits a
// little for the receiver to free one, rather than sending the record to
// its own log file at once.  Several programs reporting at the same time
// fill the block faster than one receiver frees it (it frees the items of
// a whole batch at once, once the batch is in its log), and the block
// cannot grow: emitters refuse a block of more than 65,535 bytes.
//
// The wait never holds a report up for a receiver that is not there or does
// not free anything:
// - it ends at once when the receiver is gone (looked at before each try);
// - it ends after kPatience without an item coming free;
// - after a wait that ended so, the next ones are skipped for kRest: a
//   receiver that keeps its items (its log refuses records) costs an
//   emitter at most one such wait in each kRest.
//
//   FullBlockWait wait;                       // one per emitter
//   std::uint8_t *area = wait.Await([&] { return TryReserve(); },
//                                   [&] { return ReceiverIsGone(); });
//   // nil: the record goes to the log file

#include <chrono>
#include <cstdint>
#include <functional>

namespace convtaux {

class FullBlockWait {
public:
    static constexpr std::chrono::milliseconds kPatience{50};
    static constexpr std::chrono::seconds kRest{1};
    // Between two tries: the receiver frees a batch at a time.
    static constexpr std::chrono::microseconds kPause{100};

    // Calls `reserve` until it gives an area, and returns it; nil when the
    // receiver is gone (`receiverGone`), when kPatience has passed, or at
    // once within kRest of a wait that ran out of patience.
    std::uint8_t *Await(const std::function<std::uint8_t *()> &reserve, const std::function<bool()> &receiverGone);

private:
    std::chrono::steady_clock::time_point restUntil_{};
};

// For tests: `hook` runs right before each look at the receiver (an empty
// one removes it).  Not for use while another thread waits.
void SetFullBlockWaitHook(std::function<void()> hook);

} // namespace convtaux
