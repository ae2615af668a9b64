#pragma once
// A burst through the error link: eight emitter processes (this program run
// with --burst-emitter SERVER_PID) link to the benchmarks' server, wait for
// the word, then each reports 2,000 records with FSetError at once.
// BM_BurstOfEightEmitters times it until every record is in a log, and
// reports the share that went through the link (the rest went to the
// emitters' own log file) as the counter through_link.

#include <string_view>

namespace convtaux::bench {

// The option that makes this program one emitter of the burst.
inline constexpr std::string_view kBurstEmitterOption = "--burst-emitter";

// One emitter of the burst, with the library started: links to the server
// of process `serverPid`, prints "linked", waits for a byte on standard
// input, then reports its records.  The exit status: 0 when it linked.
int RunBurstEmitter(std::string_view serverPid);

} // namespace convtaux::bench
