#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "converter/numbers/extended.h"
#include "converter/numbers/format_settings.h"

namespace convtaux {

// Reads a decimal number whose decimal separator is that of `format`: spaces
// (code 32 only) before and after, one sign, digits before and/or after the
// separator, an optional exponent "E"/"e" with optional sign and digits (read
// until it reaches 500).  The digits are gathered as a := a * 10 + d in
// extended, then scaled once with ScaleByPowerOfTen.  Throws ConversionError
// "'<text>' is not a valid floating point value" for anything else and for
// values beyond the extended range (TryParseFloat's refusals); underflow gives
// zero silently.  Reads no setting of the process or the user.
// The thousands separator is not read: grouped digits are refused.
//   ParseFloat(" 12.5 ", {'.', ','}) == 12.5     ParseFloat(".", {'.', ','}) == 0
//   ParseFloat("12,5", {',', ' '}) == 12.5       ParseFloat("1e", {'.', ','}) == 1
//   ParseFloat("1,5", {'.', ','})  -> ConversionError "'1,5' is not a valid floating point value"
Extended ParseFloat(std::string_view text, const NumberFormat &format);

// Why a text is not a number, as TryParseFloat tells it.
enum class FloatRefusal {
    None,          // the text reads
    NoDigits,      // no digit before or after the separator
    TrailingText,  // something after the number and its spaces
    OutOfRange,    // beyond the extended range
};

// The value read, or the reason it could not be.
struct FloatReading {
    std::optional<Extended> value;
    FloatRefusal refusal = FloatRefusal::None;
};

// ParseFloat without exceptions: the same reading, and the reason instead of
// a ConversionError when the text is not a number.
//   TryParseFloat("12,5", {',', ' '}).value == 12.5
//   TryParseFloat("1,5", {'.', ','}).refusal == FloatRefusal::TrailingText
FloatReading TryParseFloat(std::string_view text, const NumberFormat &format);

// The message of a text that does not read, whatever the reason (the error
// box shows it): "'<text>' is not a valid floating point value".
std::string FloatRefusalText(std::string_view text);

// Reads a 32-bit integer: spaces, then an optional sign and decimal digits up
// to the end, or "$" and hexadecimal digits ("$FFFFFFFF" == -1).  Throws
// ConversionError "'<text>' is not a valid integer value".
//   ParseInt(" 7") == 7    ParseInt("$1F") == 31    ParseInt("7 ") -> ConversionError
std::int32_t ParseInt(std::string_view text);

} // namespace convtaux
