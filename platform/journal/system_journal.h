#pragma once
// The system journal as a place to send entries to.  An entry is a list of
// fields "NAME=value"; a value may hold any bytes, line feeds included.
//
//   const std::vector<std::string> entry = {"MESSAGE=rate saved", "PRIORITY=6",
//                                           "SYSLOG_IDENTIFIER=convtaux"};
//   if (const auto sent = SendJournalEntry(entry); !sent)
//       warn(sent.error().Describe());   // "sd_journal_sendv: No such file or directory"
//
// The journal listens on one datagram socket (kJournalSocket), the path
// libsystemd sends to; a journal in a private mount namespace makes that
// path private.  A send waits while the journal does not read: a caller that
// must never wait sends from a thread of its own.

#include "platform/posix/system_call.h"

#include <cstdint>
#include <span>
#include <string>

struct sd_journal;   // libsystemd's reader, behind JournalCounter

namespace convtaux::platform {

inline constexpr const char *kJournalSocket = "/run/systemd/journal/socket";

// Whether the journal's socket exists (a journal runs, or ran, here).
bool JournalSocketExists();

// Whether the journal takes entries now: a datagram socket connects to
// kJournalSocket.  Sends nothing.
SysResult<void> ProbeJournal();

// Sends one entry (sd_journal_sendv).  An empty entry is refused (EINVAL).
SysResult<void> SendJournalEntry(std::span<const std::string> fields);

// Counts the entries of the local journal whose field matches `match`
// ("CONVTAUX_LOG=/tmp/x.LOG"), those there already and those that arrive:
// for measuring how fast entries get in.
//
//   JournalCounter counter("CONVTAUX_LOG=/tmp/x.LOG");
//   send 100 entries ...;
//   counter.WaitFor(100, 10000);    // true once 100 have arrived
class JournalCounter {
public:
    explicit JournalCounter(const std::string &match);
    ~JournalCounter();
    JournalCounter(const JournalCounter &) = delete;
    JournalCounter &operator=(const JournalCounter &) = delete;

    explicit operator bool() const { return journal_ != nullptr; }
    // Waits until `total` entries match, or
    // `timeoutMs` passes without a new one.
    bool WaitFor(std::uint64_t total, int timeoutMs);
    std::uint64_t Seen() const { return seen_; }

private:
    void CountNew();
    ::sd_journal *journal_ = nullptr;
    std::uint64_t seen_ = 0;
};

} // namespace convtaux::platform
