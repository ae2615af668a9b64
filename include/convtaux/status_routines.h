#pragma once
// The routines that fill a status record (TPError) and keep its call path.
//
// Every library routine follows one protocol on its object's or module's
// record:
//
//   std::uint8_t level = FPushProc(rec, "PListTask");   // path "\PListTask"
//   ... work, possibly calling routines that push behind it ...
//   FSetError(level, rec, kSucceeded, "");               // path cut back to ""
//
// Texts are Windows-1252 bytes (<convtaux/codepage_1252.h> converts UTF-8);
// every value stored into a field is cut to its first 100 bytes, and bytes
// behind a shorter length are left as they were.

#include <convtaux/export.h>
#include <convtaux/status_record.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace convtaux {

// Sets up a module record: Enabled 1, TraceAll 0, Err2File CErr2File, Code 1,
// PtSubCode the low 32 bits of &rec.SubCode, ModuleInfo and ModuleName as
// given, ExeName the running program's file name; CallPath, ObjectName,
// ObjectInfo, ErrText empty.  SubCode is left as it is.
//   TPError rec{};  PInitModuleErr(rec, "", "U_TaskL");
//   // rec.Code == 1, rec.ModuleName.View() == "U_TaskL", rec.SubCode == 0
CONVTAUX_DIAGNOSTICS_EXPORT void PInitModuleErr(TPError &rec, std::string_view moduleInfo, std::string_view moduleName);

// Sets up an object's record from its module's record: Err2File as given,
// Code 1, its own PtSubCode, ModuleInfo/ExeName/ModuleName copied, CallPath
// empty, ObjectName and ObjectInfo as given, ErrText empty.  Enabled, TraceAll
// and SubCode are left as they are.
CONVTAUX_DIAGNOSTICS_EXPORT void PInitObjectErr(const TPError &moduleRec, TPError &rec, std::string_view objectName,
                    std::uint8_t err2File, std::string_view objectInfo);

// Appends "\" + name to CallPath (cut to 100 bytes) and returns the length to
// restore later.  When length(CallPath) + length(name) exceeds 254 the path
// is first replaced by "...".  `name` counts up to its first 255 bytes.
//   path ""          + "FInit"              -> "\FInit",            returns 0
//   path of 100      + name of 154          -> unchanged,           returns 100
//   path of 100      + name of 155          -> "...\" + 96 of name, returns 3
CONVTAUX_DIAGNOSTICS_EXPORT std::uint8_t FPushProc(TPError &rec, std::string_view name);

// Cuts CallPath back to `level` bytes (at most 100) by setting its length
// byte; the characters stay.
CONVTAUX_DIAGNOSTICS_EXPORT void PPopProc(TPError &rec, std::uint8_t level);

// The Windows-1252 form of the running program's file name, cut to 100 bytes
// ("convtaux" for /usr/bin/convtaux), or "" when the platform cannot tell.
CONVTAUX_DIAGNOSTICS_EXPORT std::string CurrentExeName();

} // namespace convtaux
