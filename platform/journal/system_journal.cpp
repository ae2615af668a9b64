#include "platform/journal/system_journal.h"

#include "platform/posix/unique_fd.h"

// Entries carry no CODE_FILE/CODE_LINE/CODE_FUNC of this file: they would
// name this layer and the build folder, not the code that reported.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>

#include <climits>
#include <cstring>
#include <vector>

namespace convtaux::platform {

bool JournalSocketExists()
{
    struct stat st {};
    return ::stat(kJournalSocket, &st) == 0 && S_ISSOCK(st.st_mode);
}

SysResult<void> ProbeJournal()
{
    auto fd = SystemCall("socket", [] { return ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0); });
    if (!fd)
        return fd.error();
    const UniqueFd socket(*fd);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, kJournalSocket, sizeof address.sun_path - 1);
    const auto connected = SystemCall("connect", [&] {
        return ::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address);
    });
    if (!connected)
        return SystemError{"connect", connected.error().code, kJournalSocket};
    return {};
}

SysResult<void> SendJournalEntry(std::span<const std::string> fields)
{
    if (fields.empty() || fields.size() > static_cast<std::size_t>(INT_MAX))
        return SystemError{"sd_journal_sendv", EINVAL};
    std::vector<iovec> parts;
    parts.reserve(fields.size());
    for (const std::string &field : fields)
        parts.push_back({const_cast<char *>(field.data()), field.size()});
    const int result = sd_journal_sendv(parts.data(), static_cast<int>(parts.size()));
    if (result < 0)
        return SystemError{"sd_journal_sendv", -result};
    return {};
}

} // namespace convtaux::platform
