#pragma once
// The command line of convtaux-cli, read into what the program must do.
//   {"-n", "3", "100", "frf", "dem"} -> Convert, 3 decimals, "100", FRF -> DEM
//   {"-n", "3"}                      -> Batch (lines from standard input), 3 decimals
//   {"--legal", "--csv", "--from", "FRF", "--field", "3", "a.csv"} -> Csv
//   {"100", "XYZ"}                   -> refused: UnknownCurrency("XYZ")
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "converter/legal/currencies.h"
#include "tools/common/arguments_result.h"
#include "tools/cli/conversion.h"
#include "tools/cli/csv_filter.h"

namespace convtaux::cli {

struct CliOptions {
    enum class Action { Convert, Batch, Csv, List, Help, Version };

    Action action = Action::Batch;
    ConversionRules rules;           // -n, --legal, --triangulation
    std::string amount;              // Convert: as typed, read when converting
    CurrencyCode from = kEuro;
    CurrencyCode to = kEuro;
    std::optional<char> separator;   // --separator: instead of the locale's
    CsvOptions csv;                  // Csv: columns, delimiter, currencies
    std::string csvPath;             // Csv: the file, empty for standard input
};

// Reads the arguments after the program name (through CLI11).  "--help" (or
// "-h") before "--" wins over everything, then "--version", then "--list".
// An argument "-" followed by a digit, "." or "," is an amount, not an
// option; "--" ends the options.  A repeated option keeps its last value
// (--field and --header add up); a flag given a value ("--list=1") is refused.
// A refusal's message comes from french_messages.h.
tools::ArgumentsResult<CliOptions> ParseArguments(std::span<const std::string_view> arguments);

} // namespace convtaux::cli
