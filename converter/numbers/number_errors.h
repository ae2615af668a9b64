#pragma once
// The two errors of the number text module.  Their messages are shown to the
// user as they stand (the default error display adds the full stop).
#include <stdexcept>
#include <string>

namespace convtaux {

// A text that is not a number: "'12,5,3' is not a valid floating point value".
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What went wrong in an arithmetic operation.  Programs that speak another
// language than the window's messages tell the cases apart by this.
enum class ArithmeticFault { Overflow, DivisionByZero, InvalidOperation };

// The window's message of each fault:
//   Overflow          "Floating point overflow"
//   DivisionByZero    "Floating point division by zero"
//   InvalidOperation  "Invalid floating point operation"
constexpr const char *ArithmeticFaultText(ArithmeticFault fault)
{
    switch (fault) {
    case ArithmeticFault::Overflow:
        return "Floating point overflow";
    case ArithmeticFault::DivisionByZero:
        return "Floating point division by zero";
    case ArithmeticFault::InvalidOperation:
        return "Invalid floating point operation";
    }
    return "";
}

class ArithmeticError : public std::runtime_error {
public:
    explicit ArithmeticError(ArithmeticFault fault)
        : std::runtime_error(ArithmeticFaultText(fault)), fault_(fault)
    {
    }

    ArithmeticFault Fault() const { return fault_; }

private:
    ArithmeticFault fault_;
};

} // namespace convtaux
