// ParseFloat and ParseInt on any text, under both decimal separators: each
// gives a value or throws ConversionError with the text in its message, and
// nothing else (no other exception, no undefined behaviour).  Checked too:
//   - a value read by ParseFloat is never an infinity or a NaN;
//   - the separator is the only difference between the two settings: a text
//     without "," reads under "." exactly as the same text with "," for "."
//     reads under "," (same bits, or refused both times);
//   - a decimal integer that ParseInt reads, ParseFloat reads as the same value;
//   - one character reads as an integer exactly when it is a digit.
#include "converter/numbers/format_settings.h"
#include "converter/numbers/number_errors.h"
#include "converter/numbers/number_parse.h"
#include "tests/fuzz/fuzz_check.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace convtaux;

void CheckMessage(const ConversionError &error, std::string_view text, std::string_view kind)
{
    const std::string expected = "'" + std::string(text) + "' is not a valid " + std::string(kind) + " value";
    // what() ends at the first NUL of the text, like the message shown.
    FUZZ_CHECK(std::strcmp(error.what(), expected.c_str()) == 0);
}

std::optional<Extended> Float(std::string_view text, const NumberFormat &format)
{
    try {
        const Extended value = ParseFloat(text, format);
        FUZZ_CHECK(std::isfinite(value));
        return value;
    } catch (const ConversionError &error) {
        CheckMessage(error, text, "floating point");
        return std::nullopt;
    }
}

std::optional<std::int32_t> Int(std::string_view text)
{
    try {
        const std::int32_t value = ParseInt(text);
        if (text.size() == 1)
            FUZZ_CHECK(value == text[0] - '0');
        return value;
    } catch (const ConversionError &error) {
        CheckMessage(error, text, "integer");
        FUZZ_CHECK(text.size() != 1 || text[0] < '0' || text[0] > '9');
        return std::nullopt;
    }
}

bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const NumberFormat point{'.', ','};
    const NumberFormat comma{',', ' '};
    const std::optional<Extended> withPoint = Float(text, point);
    const std::optional<std::int32_t> integer = Int(text);
    if (integer && text.find('$') == std::string_view::npos) {
        FUZZ_CHECK(withPoint.has_value());
        FUZZ_CHECK(*withPoint == static_cast<Extended>(*integer));
    }

    Float(text, comma);
    Int(text);
    if (text.find(',') == std::string_view::npos) {
        std::string swapped(text);
        std::replace(swapped.begin(), swapped.end(), '.', ',');
        const std::optional<Extended> withComma = Float(swapped, comma);
        FUZZ_CHECK(withPoint.has_value() == withComma.has_value());
        if (withPoint)
            FUZZ_CHECK(SameBits(*withPoint, *withComma));
    }
    return 0;
}
