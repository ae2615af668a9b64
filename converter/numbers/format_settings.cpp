#include "converter/numbers/format_settings.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace convtaux {
namespace {

// A locale value is taken only when it is exactly one byte long.
char SingleByteOr(const char *text, char fallback)
{
    return text != nullptr && text[0] != '\0' && text[1] == '\0' ? text[0] : fallback;
}

} // namespace

NumberFormat ReadLocaleNumberFormat()
{
    const NumberFormat fallback;
    // A locale object of its own: the numeric category resolved from the
    // environment as setlocale(LC_ALL, "") would, without touching the
    // process locale.
    locale_t user = newlocale(LC_NUMERIC_MASK, "", locale_t(nullptr));
    if (user == locale_t(nullptr))
        return fallback;
    const NumberFormat format{
        SingleByteOr(nl_langinfo_l(RADIXCHAR, user), fallback.decimalSeparator),
        SingleByteOr(nl_langinfo_l(THOUSEP, user), fallback.thousandSeparator),
    };
    freelocale(user);
    return format;
}

} // namespace convtaux
