#include "converter/numbers/format_settings.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace convtaux {
namespace {

constexpr char kDefaultDecimalSeparator = '.';
constexpr char kDefaultThousandSeparator = ',';

char gDecimalSeparator = kDefaultDecimalSeparator;
char gThousandSeparator = kDefaultThousandSeparator;

// A locale value is taken only when it is exactly one byte long.
char SingleByteOr(const char *text, char fallback)
{
    return text != nullptr && text[0] != '\0' && text[1] == '\0' ? text[0] : fallback;
}

} // namespace

void LoadFormatSettings()
{
    // A locale object of its own: the numeric category resolved from the
    // environment as setlocale(LC_ALL, "") would, without touching the
    // process locale.
    locale_t user = newlocale(LC_NUMERIC_MASK, "", locale_t(nullptr));
    if (user == locale_t(nullptr)) {
        gThousandSeparator = kDefaultThousandSeparator;
        gDecimalSeparator = kDefaultDecimalSeparator;
        return;
    }
    gThousandSeparator = SingleByteOr(nl_langinfo_l(THOUSEP, user), kDefaultThousandSeparator);
    gDecimalSeparator = SingleByteOr(nl_langinfo_l(RADIXCHAR, user), kDefaultDecimalSeparator);
    freelocale(user);
}

char DecimalSeparator()
{
    return gDecimalSeparator;
}

NumberFormat UserNumberFormat()
{
    return {gDecimalSeparator, gThousandSeparator};
}

char ThousandSeparator()
{
    return gThousandSeparator;
}

void SetFormatSeparators(char decimalSeparator, char thousandSeparator)
{
    gDecimalSeparator = decimalSeparator;
    gThousandSeparator = thousandSeparator;
}

} // namespace convtaux
