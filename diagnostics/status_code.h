#pragma once
// The declarations are public: <convtaux/status_code.h>.
#include <convtaux/status_code.h>
