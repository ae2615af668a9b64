#pragma once
// Sets the two separators for one test and puts the previous ones back.
#include "converter/numbers/format_settings.h"

#include <clocale>
#include <string>

namespace convtaux::test {

class ScopedSeparators {
public:
    ScopedSeparators(char decimalSeparator, char thousandSeparator)
        : decimal_(DecimalSeparator()), thousand_(ThousandSeparator())
    {
        SetFormatSeparators(decimalSeparator, thousandSeparator);
    }
    ~ScopedSeparators() { SetFormatSeparators(decimal_, thousand_); }
    ScopedSeparators(const ScopedSeparators &) = delete;
    ScopedSeparators &operator=(const ScopedSeparators &) = delete;

private:
    char decimal_;
    char thousand_;
};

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

// Makes both the user's separator and the C library's radix the other one of
// "." and "," than `separator`: a text function that takes its separator as
// an argument must not notice.
class ScopedOtherSeparator {
public:
    explicit ScopedOtherSeparator(char separator)
        : separators_(Other(separator), ' '),
          locale_(Other(separator) == ',' ? "de_DE.UTF-8" : "en_US.UTF-8")
    {
    }

private:
    static char Other(char separator) { return separator == '.' ? ',' : '.'; }

    ScopedSeparators separators_;
    ScopedNumericLocale locale_;
};

} // namespace convtaux::test
