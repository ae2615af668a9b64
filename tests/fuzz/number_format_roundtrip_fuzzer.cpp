// The number formatters against their own parser, under both decimal
// separators.  The first byte picks the check, the next bytes are the value:
//   0: six bytes, a Real48 rate.  FormatGeneral of its widened value reads back
//      through ParseFloat and ExtendedToReal to the same six bytes (a zero
//      exponent byte: six zero bytes), as the settings file relies on.
//   1: ten bytes, an extended value, and a decimals count n (0..12).  The text
//      FormatFixed(v, n + 4, n, format) that the window shows reads back, and the value
//      read gives the same text again.
//   2: ten bytes, an extended value.  FormatGeneral(v, format) reads back, and the
//      value read gives the same text again.
// Infinities and NaNs must give "INF" and "NAN".  Values whose rounded text
// lies beyond the extended range (ParseFloat refuses it by rule) are left out.
// Below 2^-680 the first guess of the decimal exponent may be one too large
// and the digits then begin with a 0 that stays: such texts read back, but
// their value is not asked to give the same text again.
#include "converter/numbers/format_settings.h"
#include "converter/numbers/number_errors.h"
#include "converter/numbers/number_format.h"
#include "converter/numbers/number_parse.h"
#include "converter/numbers/real48.h"
#include "tests/fuzz/fuzz_check.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace convtaux;

constexpr std::size_t kExtendedBytes = 10;

Extended ReadsBack(const std::string &text, const NumberFormat &format)
{
    try {
        return ParseFloat(text, format);
    } catch (const ConversionError &) {
        std::fprintf(stderr, "formatted text does not read back: \"%s\"\n", text.c_str());
        std::abort();
    }
}

// An exponent field of all ones reads as an infinity when the top 16 bits of
// the significand are 8000 hexadecimal (whatever lies below them), else NaN.
bool NonFiniteText(Extended value, const std::string &text)
{
    std::uint8_t bytes[kExtendedBytes];
    std::memcpy(bytes, &value, kExtendedBytes);
    const bool infinityPattern = bytes[7] == 0x80 && bytes[6] == 0x00;
    return text == (infinityPattern ? "INF" : "NAN");
}

// Below the largest values, whose rounded text may lie beyond the range.
bool ReadsBackByRule(Extended value) { return std::fabs(value) < 1E4930L; }

// Where the text of a value read back is the same text again.
bool StableByRule(Extended value)
{
    const Extended magnitude = std::fabs(value);
    return magnitude == 0 || magnitude >= 0x1p-680L;
}

void CheckReal48(const std::uint8_t *bytes, const NumberFormat &format)
{
    Real48 real;
    std::memcpy(real.bytes.data(), bytes, real.bytes.size());
    const std::string text = FormatGeneral(RealToExtended(real), format);
    Real48 back;
    back.bytes.fill(0xEE);
    try {
        ExtendedToReal(ReadsBack(text, format), back);
    } catch (const ArithmeticError &) {
        FUZZ_CHECK(!"a Real48 text overflows on the way back");
    }
    Real48 expected = real;
    if (real.bytes[0] == 0)
        expected.bytes.fill(0);
    if (!(back == expected)) {
        std::fprintf(stderr, "Real48 text \"%s\" does not give back its bytes\n", text.c_str());
        std::abort();
    }
}

void CheckFixed(Extended value, int decimals, const NumberFormat &format)
{
    const std::string text = FormatFixed(value, decimals + 4, decimals, format);
    if (!std::isfinite(value)) {
        FUZZ_CHECK(NonFiniteText(value, text));
        return;
    }
    if (!ReadsBackByRule(value))
        return;
    const Extended back = ReadsBack(text, format);
    if (!StableByRule(value))
        return;
    const std::string again = FormatFixed(back, decimals + 4, decimals, format);
    if (again != text) {
        std::fprintf(stderr, "FormatFixed n=%d: \"%s\" reads back as \"%s\"\n", decimals, text.c_str(),
                     again.c_str());
        std::abort();
    }
}

void CheckGeneral(Extended value, const NumberFormat &format)
{
    const std::string text = FormatGeneral(value, format);
    if (!std::isfinite(value)) {
        FUZZ_CHECK(NonFiniteText(value, text));
        return;
    }
    if (!ReadsBackByRule(value))
        return;
    const Extended back = ReadsBack(text, format);
    if (!StableByRule(value))
        return;
    const std::string again = FormatGeneral(back, format);
    if (again != text) {
        std::fprintf(stderr, "FormatGeneral: \"%s\" reads back as \"%s\"\n", text.c_str(), again.c_str());
        std::abort();
    }
}

// Ten bytes as an extended value, with the explicit leading bit set as
// arithmetic leaves it (1 for a non-zero exponent field, 0 for denormals):
// the unnormal encodings are invalid operands that no operation produces.
Extended ExtendedFromBytes(const std::uint8_t *bytes)
{
    std::uint8_t canonical[kExtendedBytes];
    std::memcpy(canonical, bytes, kExtendedBytes);
    const bool exponentZero = canonical[8] == 0 && (canonical[9] & 0x7F) == 0;
    canonical[7] = static_cast<std::uint8_t>(exponentZero ? canonical[7] & 0x7F : canonical[7] | 0x80);
    Extended value = 0;
    std::memcpy(&value, canonical, kExtendedBytes);
    return value;
}

void CheckAll(const std::uint8_t *data, std::size_t size, const NumberFormat &format)
{
    switch (data[0] % 3) {
    case 0:
        if (size >= 7)
            CheckReal48(data + 1, format);
        break;
    case 1:
        if (size >= 2 + kExtendedBytes)
            CheckFixed(ExtendedFromBytes(data + 2), data[1] % 13, format);
        break;
    default:
        if (size >= 1 + kExtendedBytes)
            CheckGeneral(ExtendedFromBytes(data + 1), format);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    CheckAll(data, size, NumberFormat{'.', ','});
    CheckAll(data, size, NumberFormat{',', '.'});
    return 0;
}
