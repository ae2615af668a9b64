#pragma once
// The error-report link is public: <convtaux/error_msg.h>.
#include <convtaux/error_msg.h>

#include "messaging/gest_msg.h"
