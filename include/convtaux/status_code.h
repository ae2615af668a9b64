#pragma once
// The status codes a library routine leaves in a record's Code byte, and the
// outcome of a routine as one (code, sub-code) pair.
//
// The numbers are a file and wire format (the Code byte at offset 3 and the
// SubCode at offset 4 of every record): a name never changes its number.
//
//   FSetError(level, rec, StatusOutcome{StatusCode::NotInitialised, 1}, "");
//   // rec.Code == 3, rec.SubCode == 1
//
// The sub-code says which check of a routine decided the outcome, and only
// means something together with its code (sub-code 5 is "no address" under
// code 6, "not reserved" under code 10).

#include <convtaux/export.h>

#include <cstdint>

namespace convtaux {

enum class StatusCode : std::uint8_t {
    Success = 0,
    NoOutcomeYet = 1,       // set only by PInitModuleErr and PInitObjectErr
    ExceptionCaught = 2,    // ErrText holds the exception's message
    NotInitialised = 3,     // the object's FInit did not succeed
    MissingPointer = 6,     // a pointer or address is missing
    CreationFailed = 8,     // creation or allocation failed
    InvalidArgument = 10,   // invalid argument or state
};

// The byte stored in TPError::Code.
constexpr std::uint8_t CodeByte(StatusCode code) { return static_cast<std::uint8_t>(code); }

// One outcome of a routine: its status code and which check decided it.
struct StatusOutcome {
    StatusCode code;
    std::uint16_t subCode;
};

// The outcome of every routine that ends normally.
inline constexpr StatusOutcome kSucceeded{StatusCode::Success, 0};

} // namespace convtaux
