#pragma once
// What tests look at inside a TCGestMsg beyond its public fields: the number
// of bytes its view maps, to read the block through a BlockView.
//
//   BlockView block(receiver.PtView_, TCGestMsgTestPeer::ViewSize(receiver));
//   EXPECT_EQ(block.UsedItems(), 0);

#include "messaging/link/gest_msg.h"

#include <cstddef>

namespace convtaux {

class TCGestMsgTestPeer {
public:
    static std::size_t ViewSize(const TCGestMsg &link) { return link.impl_->viewSize_; }
    // What the end of a killed receiver's process does to its block's name:
    // the lock goes, the block stays.
    static void LetNameGoAsAtDeath(TCGestMsg &receiver) { receiver.impl_->blockLock_.Close(); }
};

} // namespace convtaux
