#pragma once
// The declarations are public: <convtaux/status_record_codec.h>.
#include <convtaux/status_record_codec.h>
