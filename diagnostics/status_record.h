#pragma once
// The declarations are public: <convtaux/status_record.h>.
#include <convtaux/status_record.h>
