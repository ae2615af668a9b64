#pragma once
// Lines for a descriptor that nobody may be reading (a server's standard
// output): Write() never waits.  A thread of its own writes the lines in
// order, those waiting together with one write; while the reader does not drain them the queue fills, and lines
// that find it full are dropped and counted.  The next line that goes out is
// preceded by "(N lines dropped)".  Once the reader has gone (EPIPE) every
// later line is dropped.
//
//   IgnoreBrokenPipe();                  // a write to a closed pipe fails, no SIGPIPE
//   LineOutput out(STDOUT_FILENO);
//   out.Write("ready handle 1");         // queued; the thread writes "ready handle 1\n"
//
// At its end the object waits a short while for the queued lines to go, and
// leaves them behind when they cannot.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace convtaux::platform {

// A write to a pipe or socket without reader fails with EPIPE instead of
// ending the process (SIGPIPE ignored, for the whole process).
void IgnoreBrokenPipe();

class LineOutput {
public:
    explicit LineOutput(int fd, std::size_t capacity = 4096);
    ~LineOutput();
    LineOutput(const LineOutput &) = delete;
    LineOutput &operator=(const LineOutput &) = delete;

    // Queues `line` (a line feed is added); never waits.
    void Write(std::string line);
    // Queues each of `lines` the same way, together.
    void WriteLines(std::vector<std::string> lines);
    // Lines dropped so far.
    std::uint64_t Dropped() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace convtaux::platform
