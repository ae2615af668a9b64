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

// "Floating point overflow", "Floating point division by zero",
// "Invalid floating point operation".
class ArithmeticError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace convtaux
