#pragma once
// The declarations are public: <convtaux/status_routines.h>.
#include <convtaux/status_routines.h>
