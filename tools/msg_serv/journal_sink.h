#pragma once
// The server's second place for the records it collects: the system
// journal, one entry per record (diagnostics/journal_fields.h), sent after
// the record is whole in the log.
//
//   JournalSink::Options options;
//   options.log = "/home/u/MSG_SERV.LOG";
//   JournalSink sink(std::move(options));
//   collector.SetLoggedRecordsHandler([&](std::span<const TPError> records) { sink.Take(records); });
//
// Take() never waits: a thread of the sink's own sends the entries, in
// order, so a journal that stalls never holds up collection.  While it
// stalls, records queue up to `capacity`; the ones after that go to the log
// only.  A journal that refuses or is missing costs the record its entry,
// never its place in the log.  Each run of failures is told once through
// `warn`, and its end with the number of records the journal missed.  At its
// end the sink waits a short while for the queued records, and says how
// many it leaves unsent.

#include <convtaux/status_record.h>
#include "platform/posix/system_call.h"
#include "tools/msg_serv/server_options.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace convtaux {

class JournalSink {
public:
    using Sender = std::function<platform::SysResult<void>(std::span<const std::string> fields)>;
    using Lines = std::function<void(const std::string &line)>;

    struct Options {
        std::string log;                 // the log that holds the records (CONVTAUX_LOG)
        Lines warn;                      // default: standard error
        Sender send;                     // default: the system journal
        std::size_t capacity = 20000;    // records queued while the journal stalls
        bool startFailing = false;       // the journal was found unreachable at start (already told)
    };

    explicit JournalSink(Options options);
    ~JournalSink();
    JournalSink(const JournalSink &) = delete;
    JournalSink &operator=(const JournalSink &) = delete;

    // Queues the records, stamped with the time of the call; never waits.
    void Take(std::span<const TPError> records);

    struct Counts {
        std::uint64_t sent = 0;
        std::uint64_t missed = 0;   // refused by the journal or dropped from a full queue
    };
    Counts Totals() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// The sink that `mode` asks for, for records of the log `log`: none with
// off, or with auto when the journal's socket does not exist.  With on, a
// journal that cannot be reached is told at once (the sink still sends, and
// tells when the journal takes records).
std::unique_ptr<JournalSink> OpenJournalSink(JournalMode mode, const std::string &log);

} // namespace convtaux
