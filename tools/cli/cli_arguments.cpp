/*
 * Turns the words after the program name into CliOptions in two passes. ReadOptionUses lets CLI11
 * record every use of each option in kOptions, plus the positional words. Read then reduces those
 * uses to RawArguments: the last value, all values, or only whether the option was used.
 * ParseArguments checks each value with the small Read helpers and chooses the action in a fixed
 * order: help, version, value checks, list, csv, then a conversion or a batch from the positional
 * words. The first refusal found is returned, with its French message.
 */
#include "tools/cli/cli_arguments.h"

#include <CLI/CLI.hpp>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tools/cli/printable_text.h"
#include "tools/cli/french_messages.h"

namespace convtaux::cli {
namespace {

using tools::ArgumentsResult;
using tools::UsageRefusal;

constexpr int kMaxWindowDecimals = 12;
constexpr int kMinTriangulation = 3;
constexpr int kMaxTriangulation = 30;

// A whole number of at most `maxDigits` digits, no sign, no leading zero.
std::optional<int> SmallNumber(std::string_view text, std::size_t maxDigits)
{
    // Empty text, more digits than allowed, or a leading zero as in "05" are refused, while "0"
    // alone passes; with at most 6 digits the value stays under a million, so int cannot overflow.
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

ArgumentsResult<int> ReadDecimals(std::string_view text)
{
    const auto value = SmallNumber(text, 2);
    // Two digits, then the bound: "13" and "123" are both refused, and "0" gives 0 decimals.
    if (!value || *value > kMaxWindowDecimals)
        return UsageRefusal{InvalidDecimals(text, 0, kMaxWindowDecimals)};
    return *value;
}

ArgumentsResult<int> ReadTriangulation(std::string_view text)
{
    const auto value = SmallNumber(text, 2);
    // Only 3 to 30 inclusive pass: "2" and "31" are refused.
    if (!value || *value < kMinTriangulation || *value > kMaxTriangulation)
        return UsageRefusal{InvalidTriangulation(text, kMinTriangulation, kMaxTriangulation)};
    return *value;
}

ArgumentsResult<CurrencyCode> ReadCurrency(std::string_view text)
{
    const auto code = FindCurrency(text);
    if (!code)
        return UsageRefusal{UnknownCurrency(text)};
    return *code;
}

ArgumentsResult<char> ReadSeparator(std::string_view text)
{
    // Only exactly "." or "," is accepted, and its single byte becomes the separator.
    if (text != "." && text != ",")
        return UsageRefusal{InvalidSeparator(text)};
    return text[0];
}

ArgumentsResult<char> ReadDelimiter(std::string_view text)
{
    // A single byte only, and never a quote or a line end, because the CSV reading already gives
    // those bytes the meaning of a quoted field or the end of a record.
    if (text.size() != 1 || text[0] == '"' || text[0] == '\r' || text[0] == '\n')
        return UsageRefusal{InvalidDelimiter(text)};
    return text[0];
}

// "3" or "2,5": 1-based column numbers, added to `columns`.
std::optional<UsageRefusal> ReadColumns(std::string_view text, std::vector<int> &columns)
{
    // Each item between commas is read on its own: "2,5" adds 2 and then 5, while an empty item as
    // in "2,,3", or a 0, is refused at once and leaves the columns already added.
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        // When no comma is left, comma is npos, so comma - start is huge and substr takes the rest
        // of the text.
        const std::string_view item = text.substr(start, comma - start);
        const auto column = SmallNumber(item, 6);
        if (!column || *column == 0)
            return UsageRefusal{InvalidColumn(item)};
        columns.push_back(*column);
        if (comma == std::string_view::npos)
            return std::nullopt;
        start = comma + 1;
    }
}

bool LooksLikeAmount(std::string_view argument)
{
    // "-5", "-.5" and "-,5" count as amounts; "-" alone and "-x" do not.
    return argument.size() > 1 && argument[0] == '-'
           && ((argument[1] >= '0' && argument[1] <= '9') || argument[1] == '.' || argument[1] == ',');
}

bool AsksFor(std::span<const std::string_view> arguments, std::string_view shortName,
             std::string_view longName)
{
    for (const std::string_view argument : arguments) {
        // The scan stops at "--", so in "-- -h" the "-h" is a positional word, not a request for
        // help.
        if (argument == "--")
            return false;
        if (argument == shortName || argument == longName)
            return true;
    }
    return false;
}

// The options, read by CLI11 with one rule for all of them: every use of an
// option is kept, in order, and its meaning is decided afterwards the same
// way for each: a flag takes no value ("--csv=x" and "--list=1" are refused),
// an option without its value is refused, an option given twice keeps its
// last value (--field and --header keep them all).  Words CLI11 does not
// know are amounts when they look like one ("-.5"), else unknown options.
enum class OptionKind { Flag, Value };

struct OptionName {
    std::string_view name;
    OptionKind kind;
};

// The order of this table is the order of OptionUses::uses, which holds one list of recorded
// values per entry at the same index.
constexpr OptionName kOptions[] = {
    {"-n", OptionKind::Value},         {"--triangulation", OptionKind::Value},
    {"--separator", OptionKind::Value}, {"--delimiter", OptionKind::Value},
    {"--from", OptionKind::Value},      {"--to", OptionKind::Value},
    {"--field", OptionKind::Value},     {"--header", OptionKind::Value},
    {"--legal", OptionKind::Flag},      {"--list", OptionKind::Flag},
    {"--csv", OptionKind::Flag},        {"--version", OptionKind::Flag},
};

// What CLI11 records for a flag used without "=": a byte no one types.
constexpr std::string_view kPlainFlagUse = "\x1f";

struct OptionUses {
    std::vector<std::vector<std::string>> uses = std::vector<std::vector<std::string>>(std::size(kOptions));
    std::vector<std::string> positional;

    const std::vector<std::string> &Of(std::string_view name) const
    {
        for (std::size_t index = 0; index < std::size(kOptions); ++index) {
            if (kOptions[index].name == name)
                return uses[index];
        }
        // Only a name missing from kOptions gets here, which means a mistake in this file, not in
        // the user's input.
        throw std::logic_error("option not in the table");
    }
    std::optional<std::string> LastOf(std::string_view name) const
    {
        const auto &values = Of(name);
        return values.empty() ? std::nullopt : std::optional<std::string>(values.back());
    }
};

ArgumentsResult<OptionUses> ReadOptionUses(std::span<const std::string_view> arguments)
{
    OptionUses read;
    CLI::App app;
    // With no name given, set_help_flag drops CLI11's own help flag, since AsksFor handled help
    // before; allow_extras keeps words CLI11 does not know in remaining() instead of failing.
    app.set_help_flag();
    app.allow_extras();
    for (std::size_t index = 0; index < std::size(kOptions); ++index) {
        const OptionName &option = kOptions[index];
        if (option.kind == OptionKind::Flag) {
            // The braces give the value a flag records when used without "=": a plain "--list"
            // records kPlainFlagUse, whereas "--list=1" records "1", which the loop below refuses.
            const std::string named = std::string(option.name) + "{" + std::string(kPlainFlagUse) + "}";
            app.add_flag(named, read.uses[index]);
        } else {
            // One value per use, and every use kept in order, so "--field 2 --field 5" records
            // {"2", "5"}.
            app.add_option(std::string(option.name), read.uses[index])
                ->allow_extra_args(false)
                ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        }
    }
    app.add_option("arguments", read.positional);

    // CLI11 reads an argc/argv pair whose first word is the program name; argv points into words,
    // which must outlive parse.
    std::vector<std::string> words{"convtaux-cli"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<const char *> argv;
    for (const std::string &word : words)
        argv.push_back(word.c_str());
    try {
        app.parse(int(argv.size()), argv.data());
    } catch (const CLI::ArgumentMismatch &error) {
        // An option at the end, or followed by another option: CLI11's
        // message begins with its name.
        const std::string_view message = error.what();
        for (const OptionName &option : kOptions) {
            // The colon makes the match exact, so a name that only begins a longer one cannot be
            // taken for it.
            if (message.starts_with(option.name) && message.substr(option.name.size()).starts_with(':'))
                return UsageRefusal{OptionNeedsValue(option.name)};
        }
        // A message that names no option in the table still gets a refusal, with no name.
        return UsageRefusal{OptionNeedsValue({})};
    } catch (const CLI::ParseError &) {
        return UsageRefusal{std::string(kInvalidCommandLine)};
    }

    for (std::size_t index = 0; index < std::size(kOptions); ++index) {
        if (kOptions[index].kind != OptionKind::Flag)
            continue;
        for (const std::string &value : read.uses[index]) {
            // Any recorded value other than kPlainFlagUse came from "=": "--csv=x" is refused, and
            // the refusal quotes "--csv=x".
            if (value != kPlainFlagUse)
                return UsageRefusal{FlagTakesNoValue(kOptions[index].name,
                                                     std::string(kOptions[index].name) + "=" + value)};
        }
    }
    // An amount such as "-.5" or "-,5" is always the first positional argument.
    std::vector<std::string> amounts;
    // What CLI11 left over: unknown options, and amounts whose leading "-" made them look like
    // options.
    for (const std::string &extra : app.remaining()) {
        if (extra == "--")
            continue;  // CLI11 keeps the end of the options among the extras
        if (!LooksLikeAmount(extra))
            return UsageRefusal{UnknownOption(extra)};
        amounts.push_back(extra);
    }
    // "-.5 FRF" has "FRF" recorded as positional and "-.5" as an extra, and is put back together
    // as {"-.5", "FRF"}.
    read.positional.insert(read.positional.begin(), amounts.begin(), amounts.end());
    return read;
}

struct RawArguments {
    std::optional<std::string> decimals, triangulation, separator, delimiter, from, to;
    std::vector<std::string> fields, headers, positional;
    bool legal = false, list = false, csv = false, version = false;
};

ArgumentsResult<RawArguments> Read(std::span<const std::string_view> arguments)
{
    const auto uses = ReadOptionUses(arguments);
    if (!uses)
        return uses.refusal();
    const OptionUses &read = *uses;
    RawArguments raw;
    // Options with one value keep their last use, --field and --header keep every use, and flags
    // only tell whether they were used.
    raw.decimals = read.LastOf("-n");
    raw.triangulation = read.LastOf("--triangulation");
    raw.separator = read.LastOf("--separator");
    raw.delimiter = read.LastOf("--delimiter");
    raw.from = read.LastOf("--from");
    raw.to = read.LastOf("--to");
    raw.fields = read.Of("--field");
    raw.headers = read.Of("--header");
    raw.legal = !read.Of("--legal").empty();
    raw.list = !read.Of("--list").empty();
    raw.csv = !read.Of("--csv").empty();
    raw.version = !read.Of("--version").empty();
    raw.positional = read.positional;
    return raw;
}

std::optional<UsageRefusal> OptionOutsideCsv(const RawArguments &raw)
{
    // Options that mean something only with --csv; the first one given, in this order, is named in
    // the refusal.
    const std::pair<bool, const char *> kCsvOnly[] = {
        {raw.delimiter.has_value(), "--delimiter"}, {!raw.fields.empty(), "--field"},
        {!raw.headers.empty(), "--header"},         {raw.from.has_value(), "--from"},
        {raw.to.has_value(), "--to"},
    };
    for (const auto &[given, name] : kCsvOnly) {
        if (given)
            return UsageRefusal{CsvOnlyOption(name)};
    }
    return std::nullopt;
}

ArgumentsResult<CliOptions> ReadCsv(const RawArguments &raw, CliOptions options)
{
    options.action = CliOptions::Action::Csv;
    // --from and the columns are required before any value is checked, so "--csv --field 0" is
    // refused for the missing --from, not for the bad column.
    if (!raw.from)
        return UsageRefusal{std::string(kCsvNeedsSourceCurrency)};
    if (raw.fields.empty() && raw.headers.empty())
        return UsageRefusal{std::string(kCsvNeedsColumns)};
    const auto from = ReadCurrency(*raw.from);
    if (!from)
        return from.refusal();
    options.csv.from = *from;
    if (raw.to) {
        const auto to = ReadCurrency(*raw.to);
        if (!to)
            return to.refusal();
        options.csv.to = *to;
    } else {
        // Without --to, the target is the euro, as for a plain conversion.
        options.csv.to = kEuro;
    }
    if (raw.delimiter) {
        const auto delimiter = ReadDelimiter(*raw.delimiter);
        if (!delimiter)
            return delimiter.refusal();
        options.csv.delimiter = *delimiter;
    }
    for (const std::string &field : raw.fields) {
        // Every --field adds to the same list, and repeats stay: "--field 2 --field 2,5" gives {2,
        // 2, 5}.
        if (auto refused = ReadColumns(field, options.csv.columns))
            return std::move(*refused);
    }
    options.csv.headers = raw.headers;
    if (raw.positional.size() > 1)
        return UsageRefusal{TooManyArguments(raw.positional[1])};
    // At most one path; none, or "-", leaves csvPath empty, which means standard input.
    if (!raw.positional.empty() && raw.positional[0] != "-")
        options.csvPath = raw.positional[0];
    return options;
}

// "AMOUNT FROM [TO]", or nothing for lines of standard input.
ArgumentsResult<CliOptions> ReadConversion(const std::vector<std::string> &positional, CliOptions options)
{
    // The count decides: no words is a batch, one word lacks its currency, two or three words are
    // a conversion, and four or more are refused, naming the fourth.
    switch (positional.size()) {
    case 0:
        options.action = CliOptions::Action::Batch;
        return options;
    case 1:
        return UsageRefusal{MissingSourceCurrencyAfter(positional[0])};
    case 2:
    case 3: {
        options.action = CliOptions::Action::Convert;
        options.amount = positional[0];
        const auto from = ReadCurrency(positional[1]);
        if (!from)
            return from.refusal();
        options.from = *from;
        if (positional.size() == 3) {
            const auto to = ReadCurrency(positional[2]);
            if (!to)
                return to.refusal();
            options.to = *to;
        } else {
            options.to = kEuro;
        }
        return options;
    }
    default:
        return UsageRefusal{TooManyArguments(positional[3])};
    }
}

} // namespace

ArgumentsResult<CliOptions> ParseArguments(std::span<const std::string_view> arguments)
{
    CliOptions options;
    // Help is sought before CLI11 runs, so "-h" wins even next to an option that would be refused,
    // such as "--csv=x".
    if (AsksFor(arguments, "-h", "--help")) {
        options.action = CliOptions::Action::Help;
        return options;
    }
    const auto read = Read(arguments);
    if (!read)
        return read.refusal();
    const RawArguments &raw = *read;
    // Version returns before any value is checked, so "-n 99 --version" still asks for the
    // version.
    if (raw.version) {
        options.action = CliOptions::Action::Version;
        return options;
    }

    if (raw.decimals) {
        const auto decimals = ReadDecimals(*raw.decimals);
        if (!decimals)
            return decimals.refusal();
        // One -n value sets both the window's decimals and the decimals of the legal rules.
        options.rules.windowDecimals = *decimals;
        options.rules.legalRules.decimals = *decimals;
    }
    options.rules.legal = raw.legal;
    if (raw.triangulation) {
        // --triangulation without --legal is refused even when its value is valid.
        if (!raw.legal)
            return UsageRefusal{std::string(kTriangulationNeedsLegal)};
        const auto triangulation = ReadTriangulation(*raw.triangulation);
        if (!triangulation)
            return triangulation.refusal();
        options.rules.legalRules.triangulation = *triangulation;
    }
    if (raw.separator) {
        const auto separator = ReadSeparator(*raw.separator);
        if (!separator)
            return separator.refusal();
        options.separator = *separator;
    }

    // --list wins over --csv and over conversion words, but only once the values above have
    // passed, so a bad --separator is refused even with --list.
    if (raw.list) {
        options.action = CliOptions::Action::List;
        return options;
    }
    if (raw.csv)
        return ReadCsv(raw, std::move(options));
    // Outside --csv, any option that belongs only to CSV is refused before the positional words
    // are read.
    if (auto refused = OptionOutsideCsv(raw))
        return std::move(*refused);
    return ReadConversion(raw.positional, std::move(options));
}

} // namespace convtaux::cli
