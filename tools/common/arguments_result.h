#pragma once
// What a program's command-line reading returns: the options it read, or the
// refusal of a command line the program cannot follow.
//
//   ArgumentsResult<ReportOptions> read = ParseReportArguments(arguments);
//   if (!read) {
//       tell(read.refusal().message);            // built by the message table
//       return kUsageError;
//   }
//   run(*read);
//
// The refusal carries the text the program's message table built for it; a
// program that answers a bad command line with its usage text alone leaves
// the message empty.

#include <string>
#include <utility>
#include <variant>

namespace convtaux::tools {

// A command line the program refuses, and why, in the program's language.
struct UsageRefusal {
    std::string message;
};

// Either what was read from the command line (the options, or one value on
// the way to them) or the refusal.
template <typename Options>
class ArgumentsResult {
public:
    ArgumentsResult(Options options) : state_(std::move(options)) {}
    ArgumentsResult(UsageRefusal refusal) : state_(std::move(refusal)) {}

    explicit operator bool() const { return state_.index() == 0; }
    const Options &operator*() const { return std::get<0>(state_); }
    Options &operator*() { return std::get<0>(state_); }
    const Options *operator->() const { return &std::get<0>(state_); }
    Options *operator->() { return &std::get<0>(state_); }
    const UsageRefusal &refusal() const { return std::get<1>(state_); }

private:
    std::variant<Options, UsageRefusal> state_;
};

} // namespace convtaux::tools
