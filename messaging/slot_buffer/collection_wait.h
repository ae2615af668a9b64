#pragma once
// A record handed to the message server stays the reporter's until the
// server has it in its log: the server frees the item only then.  Until the
// item is free the reporter may take it back ({1,1} -> free, the step an
// emitter whose 1134 could not be posted takes) and write the record itself.
//
//   const ItemToken sent{link.ItemId_(), link.Buffer_().ReservedGeneration_()};
//   switch (AwaitCollection(TCGestMsg::Impl::Of(link).Buffer_, sent, 1000ms)) {
//   case Collection::Collected:  ...   // in the server's log
//   case Collection::TakenBack:  ...   // ours again: write it to our own log
//   case Collection::Unknown:    ...   // the server took it and stopped there:
//                                      // the next server collects it
//   }
//
// The item is ours while it holds the generation of our reservation: the
// server's release starts a new generation, so an item freed and sent again
// by another reporter is never taken for ours.  The take-back checks the
// state and the generation and changes the item in one atomic step.

#include "messaging/slot_buffer/tobuffer.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace convtaux::report {

enum class Collection { Collected, TakenBack, Unknown };

// Waits up to `wait` for the item of `sent` to be freed, then takes it back
// if it can.  An item that the server is writing at that moment ({1,2}) is
// waited for a while longer: it comes back ({1,1}) when its log refused it.
Collection AwaitCollection(TOBuffer &buffer, ItemToken sent, std::chrono::milliseconds wait);

// For tests: `hook` runs right before each take-back is tried (an empty one
// removes it).  Not for use while another thread waits.
void SetBeforeTakeBackHook(std::function<void()> hook);

} // namespace convtaux::report
