// The public Windows-1252 conversions (<convtaux/codepage_1252.h>).
#include <convtaux/codepage_1252.h>

#include "platform/text/codepage_1252.h"

namespace convtaux {

std::string Utf8ToCp1252(std::string_view utf8)
{
    return platform::Utf8ToCp1252(utf8);
}

std::string Cp1252ToUtf8(std::string_view cp1252)
{
    return platform::Cp1252ToUtf8(cp1252);
}

} // namespace convtaux
