#include <convtaux/status_record.h>

#include <algorithm>

namespace convtaux {

void ShortString100::Assign(std::string_view text)
{
    const std::size_t n = std::min(text.size(), kCapacity);
    std::copy_n(text.data(), n, chars); // text.data() may be null when n is 0
    length = static_cast<std::uint8_t>(n);
}

} // namespace convtaux
