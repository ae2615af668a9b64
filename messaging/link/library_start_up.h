#pragma once
// The declarations are public: <convtaux/library_start_up.h>.
#include <convtaux/library_start_up.h>
