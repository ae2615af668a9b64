#include "tools/cli/cli_arguments.h"

#include <CLI/CLI.hpp>
#include <vector>

#include "tools/cli/french_messages.h"

namespace convtaux::cli {
namespace {

constexpr int kMaxWindowDecimals = 12;
constexpr int kMinTriangulation = 3;
constexpr int kMaxTriangulation = 30;

// A whole number of at most `maxDigits` digits, no sign, no leading zero.
std::optional<int> SmallNumber(std::string_view text, std::size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

int ReadDecimals(std::string_view text)
{
    const auto value = SmallNumber(text, 2);
    if (!value || *value > kMaxWindowDecimals)
        throw UsageError(InvalidDecimals(text, 0, kMaxWindowDecimals));
    return *value;
}

int ReadTriangulation(std::string_view text)
{
    const auto value = SmallNumber(text, 2);
    if (!value || *value < kMinTriangulation || *value > kMaxTriangulation)
        throw UsageError(InvalidTriangulation(text, kMinTriangulation, kMaxTriangulation));
    return *value;
}

CurrencyCode ReadCurrency(std::string_view text)
{
    const auto code = FindCurrency(text);
    if (!code)
        throw UsageError(UnknownCurrency(text));
    return *code;
}

char ReadSeparator(std::string_view text)
{
    if (text != "." && text != ",")
        throw UsageError(InvalidSeparator(text));
    return text[0];
}

char ReadDelimiter(std::string_view text)
{
    if (text.size() != 1 || text[0] == '"' || text[0] == '\r' || text[0] == '\n')
        throw UsageError(InvalidDelimiter(text));
    return text[0];
}

// "3" or "2,5": 1-based column numbers.
void ReadColumns(std::string_view text, std::vector<int> &columns)
{
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        const std::string_view item = text.substr(start, comma - start);
        const auto column = SmallNumber(item, 6);
        if (!column || *column == 0)
            throw UsageError(InvalidColumn(item));
        columns.push_back(*column);
        if (comma == std::string_view::npos)
            return;
        start = comma + 1;
    }
}

bool LooksLikeAmount(std::string_view argument)
{
    return argument.size() > 1 && argument[0] == '-'
           && ((argument[1] >= '0' && argument[1] <= '9') || argument[1] == '.' || argument[1] == ',');
}

bool AsksFor(std::span<const std::string_view> arguments, std::string_view shortName,
             std::string_view longName)
{
    for (const std::string_view argument : arguments) {
        if (argument == "--")
            return false;
        if (argument == shortName || argument == longName)
            return true;
    }
    return false;
}

// The option CLI11 names before ":" in its message on a missing value.
std::string_view OptionOfMessage(const std::string &cliMessage)
{
    return std::string_view(cliMessage).substr(0, cliMessage.find(':'));
}

// CLI11 refuses a value given to a flag ("--csv=x") in English; the option
// is named here instead.
std::string RefusedFlagValue(std::span<const std::string_view> arguments)
{
    static const std::string_view kFlags[] = {"--legal", "--list", "--csv", "--version"};
    for (const std::string_view argument : arguments) {
        if (argument == "--")
            break;
        for (const std::string_view flag : kFlags) {
            if (argument.starts_with(flag) && argument.size() > flag.size() && argument[flag.size()] == '=')
                return FlagTakesNoValue(flag, argument);
        }
    }
    return std::string(kInvalidCommandLine);
}

struct RawArguments {
    std::optional<std::string> decimals, triangulation, separator, delimiter, from, to;
    std::vector<std::string> fields, headers, positional;
    bool legal = false, list = false, csv = false, version = false;
};

RawArguments Read(std::span<const std::string_view> arguments)
{
    RawArguments raw;
    CLI::App app;
    app.set_help_flag();
    app.allow_extras();
    const auto last = CLI::MultiOptionPolicy::TakeLast;
    app.add_option("-n", raw.decimals)->multi_option_policy(last);
    app.add_option("--triangulation", raw.triangulation)->multi_option_policy(last);
    app.add_option("--separator", raw.separator)->multi_option_policy(last);
    app.add_option("--delimiter", raw.delimiter)->multi_option_policy(last);
    app.add_option("--from", raw.from)->multi_option_policy(last);
    app.add_option("--to", raw.to)->multi_option_policy(last);
    app.add_option("--field", raw.fields)->allow_extra_args(false);
    app.add_option("--header", raw.headers)->allow_extra_args(false);
    app.add_flag("--legal", raw.legal);
    app.add_flag("--list", raw.list);
    app.add_flag("--csv", raw.csv);
    app.add_flag("--version", raw.version);
    app.add_option("arguments", raw.positional);

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ArgumentMismatch &error) {
        throw UsageError(OptionNeedsValue(OptionOfMessage(error.what())));
    } catch (const CLI::ParseError &) {
        throw UsageError(RefusedFlagValue(arguments));
    }
    // What CLI11 does not know: an amount such as "-.5" or "-,5" (the first
    // positional argument, as an amount always is), or an unknown option.
    std::vector<std::string> amounts;
    for (const std::string &extra : app.remaining()) {
        if (extra == "--")
            continue;  // CLI11 keeps the end of the options among the extras
        if (!LooksLikeAmount(extra))
            throw UsageError(UnknownOption(extra));
        amounts.push_back(extra);
    }
    raw.positional.insert(raw.positional.begin(), amounts.begin(), amounts.end());
    return raw;
}

void RefuseOutsideCsv(const RawArguments &raw)
{
    const std::pair<bool, const char *> kCsvOnly[] = {
        {raw.delimiter.has_value(), "--delimiter"}, {!raw.fields.empty(), "--field"},
        {!raw.headers.empty(), "--header"},         {raw.from.has_value(), "--from"},
        {raw.to.has_value(), "--to"},
    };
    for (const auto &[given, name] : kCsvOnly) {
        if (given)
            throw UsageError(CsvOnlyOption(name));
    }
}

void ReadCsv(const RawArguments &raw, CliOptions &options)
{
    options.action = CliOptions::Action::Csv;
    if (!raw.from)
        throw UsageError(std::string(kCsvNeedsSourceCurrency));
    if (raw.fields.empty() && raw.headers.empty())
        throw UsageError(std::string(kCsvNeedsColumns));
    options.csv.from = ReadCurrency(*raw.from);
    options.csv.to = raw.to ? ReadCurrency(*raw.to) : kEuro;
    if (raw.delimiter)
        options.csv.delimiter = ReadDelimiter(*raw.delimiter);
    for (const std::string &field : raw.fields)
        ReadColumns(field, options.csv.columns);
    options.csv.headers = raw.headers;
    if (raw.positional.size() > 1)
        throw UsageError(TooManyArguments(raw.positional[1]));
    if (!raw.positional.empty() && raw.positional[0] != "-")
        options.csvPath = raw.positional[0];
}

} // namespace

CliOptions ParseArguments(std::span<const std::string_view> arguments)
{
    CliOptions options;
    if (AsksFor(arguments, "-h", "--help")) {
        options.action = CliOptions::Action::Help;
        return options;
    }
    const RawArguments raw = Read(arguments);
    if (raw.version) {
        options.action = CliOptions::Action::Version;
        return options;
    }

    if (raw.decimals) {
        const int decimals = ReadDecimals(*raw.decimals);
        options.rules.windowDecimals = decimals;
        options.rules.legalRules.decimals = decimals;
    }
    options.rules.legal = raw.legal;
    if (raw.triangulation) {
        if (!raw.legal)
            throw UsageError(std::string(kTriangulationNeedsLegal));
        options.rules.legalRules.triangulation = ReadTriangulation(*raw.triangulation);
    }
    if (raw.separator)
        options.separator = ReadSeparator(*raw.separator);

    if (raw.list) {
        options.action = CliOptions::Action::List;
        return options;
    }
    if (raw.csv) {
        ReadCsv(raw, options);
        return options;
    }
    RefuseOutsideCsv(raw);

    const auto &positional = raw.positional;
    switch (positional.size()) {
    case 0:
        options.action = CliOptions::Action::Batch;
        return options;
    case 1:
        throw UsageError(MissingSourceCurrencyAfter(positional[0]));
    case 2:
    case 3:
        options.action = CliOptions::Action::Convert;
        options.amount = positional[0];
        options.from = ReadCurrency(positional[1]);
        options.to = positional.size() == 3 ? ReadCurrency(positional[2]) : kEuro;
        return options;
    default:
        throw UsageError(TooManyArguments(positional[3]));
    }
}

} // namespace convtaux::cli
