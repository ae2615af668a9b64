#pragma once
// The command line of convtaux-cli, read into what the program must do.
//   {"-n", "3", "100", "frf", "dem"} -> Convert, 3 decimals, "100", FRF -> DEM
//   {"-n", "3"}                      -> Batch (lines from standard input), 3 decimals
//   {"100", "XYZ"}                   -> UsageError "devise inconnue : « XYZ »"
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/cli/currency_codes.h"

namespace convtaux::cli {

struct CliOptions {
    enum class Action { Convert, Batch, List, Help };

    Action action = Action::Batch;
    int decimals = 2;          // 0..12
    std::string amount;        // as typed, read later with ParseFloat
    CurrencyCode from = kEuro;
    CurrencyCode to = kEuro;
};

// A command line the program cannot follow; the message is in French.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name.  "--help" (or "-h") wins over
// everything, then "--list".  An argument "-" followed by a digit, "." or ","
// is an amount, not an option; "--" ends the options.
CliOptions ParseArguments(std::span<const std::string_view> arguments);

// The usage text, ending with a line feed.
std::string UsageText();

} // namespace convtaux::cli
