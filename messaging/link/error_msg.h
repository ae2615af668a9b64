#pragma once
// The error-report link is public: <convtaux/error_msg.h>.
#include <convtaux/error_msg.h>

#include "messaging/link/gest_msg.h"
