#pragma once
// Many conversions at once: one line "AMOUNT FROM [TO]" in, one line out.
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

namespace convtaux::cli {

// A line that names no valid conversion; the message is in French.
class LineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Converts one line: fields separated by blanks (spaces, tabs, a carriage
// return at the end), FROM and TO as in ConvertAmount, TO defaulting to EUR.
// A blank line gives the empty text.  Throws LineError, ConversionError or
// ArithmeticError.
//   ConvertLine("100000 frf", 2)  == "15244.90"
//   ConvertLine("1 FRF XYZ", 2)   -> LineError "devise inconnue : « XYZ »"
std::string ConvertLine(std::string_view line, int decimals);

// Converts every line of `input` in order: exactly one line on `output` per
// line read, empty for a line that fails, whose error goes to `errors` as
// "convtaux-cli : ligne N : message".  Returns 1 when a line failed, else 0.
int ConvertLines(std::istream &input, std::ostream &output, std::ostream &errors, int decimals);

} // namespace convtaux::cli
