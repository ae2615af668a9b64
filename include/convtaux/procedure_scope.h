#pragma once
// ProcedureScope: the call-path protocol of <convtaux/status_routines.h> as
// a scope.  It pushes a procedure name on a record's CallPath when made and
// cuts the path back when it ends, however the scope is left (return or
// exception).
//
//   TPError rec{};
//   PInitModuleErr(rec, "", "sauvegarde");
//   {
//       ProcedureScope scope(rec, "Enregistrer");   // CallPath "\Enregistrer"
//       if (!written)
//           scope.SetError(StatusOutcome{StatusCode::CreationFailed, 2}, "disque plein");
//   }                                               // CallPath "" again
//
// The record must outlive the scope.  Scopes on one record end in the
// reverse order of their making (as blocks do).  Header only: nothing of it
// is in the libraries' ABI.

#include <convtaux/status_code.h>
#include <convtaux/status_dispatch.h>
#include <convtaux/status_record.h>
#include <convtaux/status_routines.h>

#include <cstdint>
#include <string_view>

namespace convtaux {

class ProcedureScope {
public:
    // FPushProc(rec, name); `name` is Windows-1252.
    ProcedureScope(TPError &rec, std::string_view name) : rec_(rec), level_(FPushProc(rec, name)) {}
    // PPopProc(rec, Level()).
    ~ProcedureScope() { PPopProc(rec_, level_); }
    ProcedureScope(const ProcedureScope &) = delete;
    ProcedureScope &operator=(const ProcedureScope &) = delete;

    // The length of CallPath before the push: the level FSetError cuts back to.
    std::uint8_t Level() const noexcept { return level_; }

    // FSetError(Level(), rec, ...): stores the outcome and reports the
    // record, with this scope's CallPath, as its switches ask; the path is
    // then cut back to Level().  `text` is Windows-1252.
    TPError *SetError(std::uint8_t code, std::string_view text, std::uint16_t subCode) noexcept
    {
        return FSetError(level_, rec_, code, text, subCode);
    }
    TPError *SetError(StatusOutcome outcome, std::string_view text) noexcept
    {
        return FSetError(level_, rec_, outcome, text);
    }

private:
    TPError &rec_;
    std::uint8_t level_;
};

} // namespace convtaux
