#pragma once
// A record handed to the message server stays the reporter's until the
// server has it in its log: the server frees the item only then.  Until the
// item is free the reporter may take it back ({1,1} -> free, the step an
// emitter whose 1134 could not be posted takes) and write the record itself.
//
//   switch (AwaitCollection(link.Buffer_, link.ItemId_, sentBytes, 1000ms)) {
//   case Collection::Collected:  ...   // in the server's log
//   case Collection::TakenBack:  ...   // ours again: write it to our own log
//   case Collection::Unknown:    ...   // the server took it and stopped there:
//                                      // the next server collects it
//   }
//
// An item is ours while it is sent and still holds our bytes: a freed item
// that another reporter has reserved and sent again holds other bytes.

#include "messaging/slot_buffer/tobuffer.h"

#include <chrono>
#include <cstdint>
#include <span>

namespace convtaux::report {

enum class Collection { Collected, TakenBack, Unknown };

// Waits up to `wait` for item `id` to be freed, then takes it back if it can.
// An item that the server is writing at that moment ({1,2}) is waited for
// a while longer: it comes back ({1,1}) when its log refused it.
Collection AwaitCollection(TOBuffer &buffer, std::uint16_t id, std::span<const unsigned char> sent,
                           std::chrono::milliseconds wait);

} // namespace convtaux::report
