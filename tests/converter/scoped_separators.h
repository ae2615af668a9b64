#pragma once
// The number formats the tests pass, and a guard that sets the C library's
// numeric locale for one test.
#include "converter/numbers/format_settings.h"

#include <clocale>
#include <string>

namespace convtaux::test {

inline constexpr NumberFormat kPointFormat{'.', ','};
inline constexpr NumberFormat kCommaFormat{',', ' '};

// A format whose decimal separator is `decimalSeparator`.
constexpr NumberFormat NumberFormatWith(char decimalSeparator) { return {decimalSeparator, ' '}; }

// Sets the C library's numeric locale for one test and puts the previous one
// back; a name that is not installed leaves the locale as it is.
class ScopedNumericLocale {
public:
    explicit ScopedNumericLocale(const char *name) : saved_(std::setlocale(LC_NUMERIC, nullptr))
    {
        std::setlocale(LC_NUMERIC, name);
    }
    ~ScopedNumericLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    ScopedNumericLocale(const ScopedNumericLocale &) = delete;
    ScopedNumericLocale &operator=(const ScopedNumericLocale &) = delete;

private:
    std::string saved_;
};

// Makes the C library's radix the other one of "." and "," than
// `separator`: a text function that takes its format as an argument must not
// notice.
class ScopedOtherSeparator {
public:
    explicit ScopedOtherSeparator(char separator)
        : locale_(separator == '.' ? "de_DE.UTF-8" : "en_US.UTF-8")
    {
    }

private:
    ScopedNumericLocale locale_;
};

} // namespace convtaux::test
