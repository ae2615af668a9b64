// convtaux-cli: converts amounts between the euro and the eleven currencies
// it replaced, with the converter's digits.  See UsageText for the command line.
#include <clocale>
#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "converter/currency_table.h"
#include "converter/numbers/format_settings.h"
#include "tools/cli/cli_arguments.h"
#include "tools/cli/conversion.h"
#include "tools/cli/line_batch.h"

namespace {

constexpr int kConversionFailed = 1;
constexpr int kUsageError = 2;

int Run(const convtaux::cli::CliOptions &options)
{
    using Action = convtaux::cli::CliOptions::Action;
    switch (options.action) {
    case Action::Help:
        std::cout << convtaux::cli::UsageText();
        return 0;
    case Action::List:
        std::cout << convtaux::cli::CurrencyTableText();
        return 0;
    case Action::Batch:
        return convtaux::cli::ConvertLines(std::cin, std::cout, std::cerr, options.decimals);
    case Action::Convert:
        try {
            std::cout << convtaux::cli::ConvertAmount(options.amount, options.from, options.to,
                                                      options.decimals)
                      << '\n';
            return 0;
        } catch (const std::exception &error) {
            std::cerr << "convtaux-cli : " << error.what() << '\n';
            return kConversionFailed;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The user's locale, as the converter reads it: the separators come from
    // LC_ALL, LC_NUMERIC or LANG.
    std::setlocale(LC_ALL, "");
    convtaux::LoadFormatSettings();
    convtaux::FillCurrencyTable();

    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    convtaux::cli::CliOptions options;
    try {
        options = convtaux::cli::ParseArguments(arguments);
    } catch (const convtaux::cli::UsageError &error) {
        std::cerr << "convtaux-cli : " << error.what() << "\n\n" << convtaux::cli::UsageText();
        return kUsageError;
    }

    int status = Run(options);
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "convtaux-cli : impossible d'écrire sur la sortie standard\n";
        status = kConversionFailed;
    }
    return status;
}
