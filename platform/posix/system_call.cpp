#include "platform/posix/system_call.h"

#include <clocale>
#include <cstring>
#include <locale.h>
#include <string.h>

namespace convtaux::platform {

std::string EnglishErrorText(int code)
{
    // The C locale's texts are the library's own English ones.
    static const locale_t english = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return english != locale_t(nullptr) ? ::strerror_l(code, english) : std::strerror(code);
}

std::string SystemError::Describe() const
{
    std::string text = call;
    if (!path.empty())
        text += " " + path;
    return text + ": " + EnglishErrorText(code);
}

} // namespace convtaux::platform
