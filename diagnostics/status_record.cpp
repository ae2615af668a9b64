#include "diagnostics/status_record.h"

#include <algorithm>
#include <cstring>

namespace convtaux {

void ShortString100::Assign(std::string_view text)
{
    const std::size_t n = std::min(text.size(), kCapacity);
    std::memcpy(chars, text.data(), n);
    length = static_cast<std::uint8_t>(n);
}

} // namespace convtaux
