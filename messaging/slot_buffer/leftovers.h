#pragma once
// Tidies up after processes of the user that were killed: their message
// queues and the blocks of their dead receivers.  The link module runs it at
// start-up.
//
//   RemoveLeftovers();
//
// Only files of ours, in the user's private folders, whose owner is gone:
// - a message queue that nobody reads (platform::RemoveStaleThreadQueues);
// - a block whose lock no receiver holds, unless it still holds records that
//   no receiver has taken (an item with Sent 1 or 2): those wait for the next
//   receiver of that name, which collects them first.

#include <cstddef>

namespace convtaux {

struct Leftovers {
    std::size_t queues = 0;
    std::size_t blocks = 0;
};

Leftovers RemoveLeftovers();

} // namespace convtaux
