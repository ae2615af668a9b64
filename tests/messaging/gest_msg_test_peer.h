#pragma once
// What tests look at inside a TCGestMsg beyond its accessors, through the
// library's own way in (TCGestMsg::Impl): the receiver's block read through
// a BlockView over the bytes its view maps, and its fields to set.
//
//   BlockView block = TCGestMsgTestPeer::Block(receiver);
//   EXPECT_EQ(block.UsedItems(), 0);

#include "messaging/link/gest_msg.h"
#include "messaging/slot_buffer/global_mem_codec.h"

#include <cstddef>

namespace convtaux {

class TCGestMsgTestPeer {
public:
    static TCGestMsg::Impl &State(TCGestMsg &link) { return TCGestMsg::Impl::Of(link); }
    static std::size_t ViewSize(const TCGestMsg &link) { return TCGestMsg::Impl::Of(link).viewSize_; }
    // The receiver's block, over the bytes its view maps.
    static BlockView Block(TCGestMsg &receiver)
    {
        const TCGestMsg::Impl &state = TCGestMsg::Impl::Of(receiver);
        return BlockView(state.PtView_, state.viewSize_);
    }
    // What the end of a killed receiver's process does to its block's name:
    // the lock goes, the block stays.
    static void LetNameGoAsAtDeath(TCGestMsg &receiver) { TCGestMsg::Impl::Of(receiver).blockLock_.Close(); }
};

} // namespace convtaux
