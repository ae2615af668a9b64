#pragma once
// convtaux/convtaux.h: every public header of the Convtaux libraries at once.
//
//   #include <convtaux/convtaux.h>
//   const convtaux::ReportResult result = convtaux::Report(8, 2, "disque plein", 500ms);
//
// The diagnostics headers need libconvtaux-diagnostics only; the link, the
// slot buffer and the reports need libconvtaux-messaging (which brings the
// diagnostics library along).  C programs include <convtaux/report.h> and
// <convtaux/version.h>.

#include <convtaux/export.h>
#include <convtaux/version.h>

// libconvtaux-diagnostics
#include <convtaux/codepage_1252.h>
#include <convtaux/error_report_link.h>
#include <convtaux/log_file.h>
#include <convtaux/log_reader.h>
#include <convtaux/message_handler.h>
#include <convtaux/procedure_scope.h>
#include <convtaux/status_code.h>
#include <convtaux/status_dispatch.h>
#include <convtaux/status_record.h>
#include <convtaux/status_record_codec.h>
#include <convtaux/status_routines.h>
#include <convtaux/task_list.h>

// libconvtaux-messaging
#include <convtaux/error_link.h>
#include <convtaux/error_msg.h>
#include <convtaux/library_start_up.h>
#include <convtaux/message_link.h>
#include <convtaux/report.h>
#include <convtaux/reporting.h>
#include <convtaux/slot_block.h>
#include <convtaux/slot_buffer.h>
