#pragma once
// The declarations are public: <convtaux/message_handler.h>.
#include <convtaux/message_handler.h>
