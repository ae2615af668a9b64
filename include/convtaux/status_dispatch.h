#pragma once
// FSetError: the single exit of every library routine.
//
// It stores the outcome (Code, SubCode, ErrText cut to 100 bytes) in `rec`,
// reports the whole 720-byte record when the record's switches ask for it,
// cuts CallPath back to `level` and returns &rec.  Reporting:
//
//   Enabled == 0                         -> nothing
//   Code == 0 and bit 0 of TraceAll == 0 -> nothing
//   Err2File == CErr2File (1)            -> log file (FWriteErrFile)
//   otherwise                            -> error link when one exists and is
//                                           linked, with a free slot and a
//                                           successful send; else log file
//
//   std::uint8_t level = FPushProc(rec, "_FInitFail");
//   FSetError(level, rec, StatusOutcome{StatusCode::NotInitialised, 1}, "");
//   // Code 3, SubCode 1: appends rec to "<ExeName>.LOG"
//
// `text` is Windows-1252 (first 255 bytes count, 100 are stored).  Nothing
// thrown by the link, the message box or the file layer leaves FSetError.

#include <convtaux/export.h>
#include <convtaux/status_code.h>
#include <convtaux/status_record.h>

#include <cstdint>
#include <string_view>

namespace convtaux {

CONVTAUX_DIAGNOSTICS_EXPORT TPError *FSetError(std::uint8_t level, TPError &rec, std::uint8_t code, std::string_view text,
                   std::uint16_t subCode) noexcept;

// The same with a named outcome.
inline TPError *FSetError(std::uint8_t level, TPError &rec, StatusOutcome outcome,
                          std::string_view text) noexcept
{
    return FSetError(level, rec, CodeByte(outcome.code), text, outcome.subCode);
}

} // namespace convtaux
