#pragma once
// The declarations are public: <convtaux/error_report_link.h>.
#include <convtaux/error_report_link.h>
