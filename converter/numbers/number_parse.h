#pragma once
#include <cstdint>
#include <string_view>

#include "converter/numbers/extended.h"

namespace convtaux {

// Reads a decimal number with DecimalSeparator().  Throws ConversionError
// "'<text>' is not a valid floating point value".
Extended ParseFloat(std::string_view text);

// Reads a 32-bit integer (decimal, or "$" hexadecimal).  Throws ConversionError
// "'<text>' is not a valid integer value".
std::int32_t ParseInt(std::string_view text);

} // namespace convtaux
