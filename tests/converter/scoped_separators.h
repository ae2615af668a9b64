#pragma once
// Sets the two separators for one test and puts the previous ones back.
#include "converter/numbers/format_settings.h"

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

} // namespace convtaux::test
