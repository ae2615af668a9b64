#pragma once
// The block's layout is public: <convtaux/slot_block.h>.
#include <convtaux/slot_block.h>
