// convtaux-cli: converts amounts between the euro and the currencies it
// replaced, with the window's digits or by the legal rules, one amount, lines
// of standard input, or columns of a CSV file.  See UsageText for the command
// line.
#include <fcntl.h>

#include <clocale>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "convtaux_version.h"
#include "converter/numbers/format_settings.h"
#include "platform/posix/file_io.h"
#include "tools/cli/block_streams.h"
#include "tools/cli/cli_arguments.h"
#include "tools/cli/conversion.h"
#include "tools/cli/csv_filter.h"
#include "tools/cli/french_messages.h"
#include "tools/cli/line_batch.h"

namespace {

using namespace convtaux::cli;

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;
// kConversionFailed covers a failed conversion, an unopenable CSV file and unwritable output;
// kUsageError is returned only when the command line is refused.
constexpr int kConversionFailed = 1;
constexpr int kUsageError = 2;

// Flushes right after appending, so an error line leaves at once instead of waiting in the buffer
// for main's final flush.
void Say(BlockOutput &stream, std::string_view text)
{
    stream.Append(text);
    stream.Flush();
}

int ConvertCsvFile(const CliOptions &options, BlockOutput &output, BlockOutput &errors)
{
    // With no CSV path given, the CSV is read from standard input.
    int descriptor = kStandardInput;
    // Declared at function scope so that the descriptor it owns stays open for the whole of
    // ConvertCsv, which reads it through BlockInput.
    convtaux::platform::UniqueFd file;
    if (!options.csvPath.empty()) {
        auto opened = convtaux::platform::OpenFile(options.csvPath, O_RDONLY | O_CLOEXEC);
        if (!opened) {
            // Stops before anything is written on the output; the message carries the path and the
            // system error code.
            Say(errors, UnopenableFile(options.csvPath, opened.error().code));
            return kConversionFailed;
        }
        file = std::move(*opened);
        descriptor = file.get();
    }
    BlockInput input(descriptor);
    return ConvertCsv(input, output, errors, options.rules, options.csv, options.csvPath);
}

int Run(const CliOptions &options, BlockOutput &output, BlockOutput &errors)
{
    using Action = CliOptions::Action;
    switch (options.action) {
    case Action::Help:
        // Help, Version and List only append; main's final Flush writes the text and turns a write
        // failure into status 1.
        output.Append(UsageText());
        return 0;
    case Action::Version:
        output.Append(VersionLine(CONVTAUX_VERSION));
        return 0;
    case Action::List:
        output.Append(CurrencyTableText(options.rules.format));
        return 0;
    case Action::Batch: {
        BlockInput input(kStandardInput);
        return ConvertLines(input, output, errors, options.rules);
    }
    case Action::Csv:
        return ConvertCsvFile(options, output, errors);
    case Action::Convert:
        // Any std::exception from ConvertAsAsked becomes one error line and status 1; the line
        // feed is appended only after a successful conversion.
        try {
            output.Append(ConvertAsAsked(options.rules, options.amount, options.from, options.to));
            output.Append('\n');
            return 0;
        } catch (const std::exception &error) {
            Say(errors, ErrorLine(error.what()));
            return kConversionFailed;
        }
    }
    // Reached only when action holds a value outside the listed cases.
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The user's locale, as the converter reads it: the separators come from
    // LC_ALL, LC_NUMERIC or LANG.
    std::setlocale(LC_ALL, "");
    // Read after setlocale so it sees the user's separators, and before parsing, which does not
    // depend on it.
    const convtaux::NumberFormat localeFormat = convtaux::ReadLocaleNumberFormat();

    BlockOutput output(kStandardOutput);
    BlockOutput errors(kStandardError);
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    auto read = ParseArguments(arguments);
    if (!read) {
        Say(errors, UsageFailure(read.refusal().message));
        return kUsageError;
    }
    CliOptions &options = *read;
    // The locale's format replaces the format left in the rules by ParseArguments; a separator
    // given on the command line then overrides the decimal separator alone.
    options.rules.format = localeFormat;
    if (options.separator)
        options.rules.format.decimalSeparator = *options.separator;

    int status = Run(options, output, errors);
    // Writes everything still buffered on standard output; a failure here turns even a successful
    // run into status 1, told with the system error text.
    if (!output.Flush()) {
        Say(errors, UnwritableOutput(SystemErrorText(output.Status().error().code)));
        status = kConversionFailed;
    }
    return status;
}
