// ParseFloat and ParseInt on any text, under both decimal separators: each
// gives a value or throws ConversionError with the text in its message, and
// nothing else (no other exception, no undefined behaviour).  A value read
// by ParseFloat is never an infinity or a NaN.
#include "converter/numbers/format_settings.h"
#include "converter/numbers/number_errors.h"
#include "converter/numbers/number_parse.h"
#include "tests/fuzz/fuzz_check.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

void ParseBoth(std::string_view text)
{
    try {
        const Extended value = ParseFloat(text);
        FUZZ_CHECK(std::isfinite(value));
    } catch (const ConversionError &error) {
        CheckMessage(error, text, "floating point");
    }
    try {
        const std::int32_t value = ParseInt(text);
        // One character reads exactly when it is a digit.
        if (text.size() == 1)
            FUZZ_CHECK(value == text[0] - '0');
    } catch (const ConversionError &error) {
        CheckMessage(error, text, "integer");
        FUZZ_CHECK(text.size() != 1 || text[0] < '0' || text[0] > '9');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    SetFormatSeparators('.', ',');
    ParseBoth(text);
    SetFormatSeparators(',', ' ');
    ParseBoth(text);
    return 0;
}
