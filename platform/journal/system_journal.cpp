/*
 * Sends entries to the systemd journal and counts matching entries read back from it.
 * JournalSocketExists and ProbeJournal check the socket at kJournalSocket without sending.
 * SendJournalEntry passes each field as one iovec to sd_journal_sendv. JournalCounter opens the
 * local journal with one match when it is made; WaitFor then counts entries from the head onward
 * and sleeps on the journal between passes.
 */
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
    // stat follows links, so a link to the socket counts too.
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
    // The address was zeroed and at most size-1 bytes are copied, so sun_path stays terminated.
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
    // sd_journal_sendv takes its count as an int, so a larger list is refused along with an empty
    // one.
    if (fields.empty() || fields.size() > static_cast<std::size_t>(INT_MAX))
        return SystemError{"sd_journal_sendv", EINVAL};
    std::vector<iovec> parts;
    parts.reserve(fields.size());
    for (const std::string &field : fields)
        parts.push_back({const_cast<char *>(field.data()), field.size()});
    const int result = sd_journal_sendv(parts.data(), static_cast<int>(parts.size()));
    // sd_journal_sendv reports failure as a negative errno, which is negated here.
    if (result < 0)
        return SystemError{"sd_journal_sendv", -result};
    return {};
}

JournalCounter::JournalCounter(const std::string &match)
{
    sd_journal *journal = nullptr;
    // Every failure below leaves journal_ null, so the object tests false and WaitFor returns
    // false.
    if (sd_journal_open(&journal, SD_JOURNAL_LOCAL_ONLY) < 0)
        return;
    // The inotify watch is made at once (get_fd), so that no entry that
    // arrives from now on is missed.
    if (sd_journal_add_match(journal, match.data(), match.size()) < 0 || sd_journal_get_fd(journal) < 0
        || sd_journal_seek_head(journal) < 0) {
        sd_journal_close(journal);
        return;
    }
    journal_ = journal;
}

JournalCounter::~JournalCounter()
{
    if (journal_ != nullptr)
        sd_journal_close(journal_);
}

void JournalCounter::CountNew()
{
    // sd_journal_next returns a positive value for each entry it moves onto, so seen_ grows by the
    // entries that arrived since the last pass.
    while (sd_journal_next(journal_) > 0)
        ++seen_;
}

bool JournalCounter::WaitFor(std::uint64_t total, int timeoutMs)
{
    if (journal_ == nullptr)
        return false;
    CountNew();
    while (seen_ < total) {
        // Milliseconds become microseconds: 10000 ms waits at most 10,000,000 µs.
        const int woken = sd_journal_wait(journal_, static_cast<std::uint64_t>(timeoutMs) * 1000);
        if (woken < 0)
            return false;
        const std::uint64_t before = seen_;
        CountNew();
        // A wait that ended with no change and brought no new entry counts as a timeout, so
        // WaitFor gives up short of total.
        if (woken == SD_JOURNAL_NOP && seen_ == before)
            return false;
    }
    return true;
}

} // namespace convtaux::platform
