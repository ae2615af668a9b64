#pragma once
// The declarations are public: <convtaux/status_dispatch.h>.
#include <convtaux/status_dispatch.h>
