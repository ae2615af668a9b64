#pragma once
// Many conversions at once: one line "AMOUNT FROM [TO]" in, one line out.
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/cli/block_streams.h"
#include "tools/cli/conversion.h"

namespace convtaux::cli {

// A line that names no valid conversion; the message comes from
// french_messages.h.
class LineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Converts one line: fields separated by blanks (spaces, tabs, a carriage
// return at the end), FROM and TO as in ConvertAsAsked, TO defaulting to EUR.
// A blank line gives the empty text.  Throws LineError or ConversionFailure,
// each with its French message.
//   ConvertLine("100000 frf", rules)  == "15244.90"
//   ConvertLine("1 FRF XYZ", rules)   -> LineError UnknownCurrency("XYZ")
std::string ConvertLine(std::string_view line, const ConversionRules &rules);

// Converts every line of `input` in order: exactly one line on `output` per
// line read (a last line without a line feed included), empty for a line
// that fails, whose error goes to `errors` as LineFailure(N, message).
// The output is written out whenever the input has no whole line buffered,
// before waiting for more.  Returns 1 when a line failed or the input could
// not be read to its end (UnreadableInput), else 0.
int ConvertLines(BlockInput &input, BlockOutput &output, BlockOutput &errors,
                 const ConversionRules &rules);

} // namespace convtaux::cli
