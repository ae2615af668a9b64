#include "tools/report/report_arguments.h"

#include <CLI/CLI.hpp>

#include "tools/report/report_messages.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>
#include <vector>

namespace convtaux::report {
namespace {

using tools::ArgumentsResult;
using tools::UsageRefusal;

constexpr int kLongestWaitMs = 3600000;

// A whole decimal number from 0 to `max`, nothing before or after it.
std::optional<unsigned long> ParseNumber(std::string_view text, unsigned long max)
{
    unsigned long value = 0;
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > max)
        return std::nullopt;
    return value;
}

struct NumberOption {
    std::string_view name;
    unsigned long max;
};

constexpr NumberOption kCode{"--code", 255};
constexpr NumberOption kSubCode{"--sub-code", 65535};
constexpr NumberOption kWait{"--wait", kLongestWaitMs};

bool AsksForInformation(std::string_view argument)
{
    return argument == "--help" || argument == "-h" || argument == "--version";
}

UsageRefusal NotANumber(const NumberOption &option, std::string_view text)
{
    return {messages::NotANumber(option.name, option.max, text)};
}

// The last of the values given to `option` (each one checked), or `fallback`.
ArgumentsResult<unsigned long> LastValue(const CLI::Option &given, const NumberOption &option,
                                         unsigned long fallback)
{
    unsigned long value = fallback;
    for (const std::string &text : given.results()) {
        const std::optional<unsigned long> number = ParseNumber(text, option.max);
        if (!number)
            return NotANumber(option, text);
        value = *number;
    }
    return value;
}

// Among what CLI11 did not take: an option before "--" ("-5" too) that the
// program does not know.
std::optional<UsageRefusal> UnknownOptionIn(const std::vector<std::string> &extras)
{
    for (const std::string &extra : extras) {
        if (extra == "--")
            break;
        if (extra.size() > 1 && extra.front() == '-')
            return UsageRefusal{messages::UnknownOption(extra)};
    }
    return std::nullopt;
}

// "--code=" gives the option an empty value (CLI11 would take the next
// argument instead).
std::optional<UsageRefusal> EmptyValueIn(std::span<const std::string_view> arguments)
{
    for (const std::string_view argument : arguments) {
        if (argument == "--")
            break;
        for (const NumberOption *option : {&kCode, &kSubCode, &kWait}) {
            if (argument.size() == option->name.size() + 1 && argument.starts_with(option->name)
                && argument.back() == '=')
                return NotANumber(*option, "");
        }
    }
    return std::nullopt;
}

// The first of the faults that no option's value shows: an unknown option,
// then an option given an empty value.
std::optional<UsageRefusal> FaultBesideTheValues(const std::vector<std::string> &extras,
                                                 std::span<const std::string_view> read)
{
    if (auto unknown = UnknownOptionIn(extras))
        return unknown;
    return EmptyValueIn(read);
}

// The words of the text, in order, from what CLI11 left: after "--", words
// only.
std::string TextOf(const std::vector<std::string> &extras)
{
    std::string text;
    bool optionsEnded = false;
    bool firstWord = true;
    for (const std::string &extra : extras) {
        if (!optionsEnded && extra == "--") {
            optionsEnded = true;
            continue;
        }
        if (!firstWord)
            text += ' ';
        text += extra;
        firstWord = false;
    }
    return text;
}

} // namespace

ArgumentsResult<ReportOptions> ParseReportArguments(std::span<const std::string_view> arguments)
{
    ReportOptions options;
    // --help and --version before "--" win over what follows them: only the
    // arguments before the first of them are read.
    const auto optionsEnd = std::find(arguments.begin(), arguments.end(), "--");
    const auto information = std::find_if(arguments.begin(), optionsEnd, AsksForInformation);
    const std::span<const std::string_view> read(arguments.begin(),
                                                 information != optionsEnd ? information : arguments.end());

    CLI::App app;
    app.set_help_flag();
    app.allow_extras();   // the words of the text, after the options
    const auto all = CLI::MultiOptionPolicy::TakeAll;
    CLI::Option *code = app.add_option(std::string(kCode.name))->expected(1)->allow_extra_args(false)->multi_option_policy(all);
    CLI::Option *subCode = app.add_option(std::string(kSubCode.name))->expected(1)->allow_extra_args(false)->multi_option_policy(all);
    CLI::Option *wait = app.add_option(std::string(kWait.name))->expected(1)->allow_extra_args(false)->multi_option_policy(all);
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(read.rbegin(), read.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError &error) {
        // An option without its value, at the end or as "--code=": the
        // unknown options before it are named first.
        if (auto fault = FaultBesideTheValues(app.remaining(), read))
            return std::move(*fault);
        const std::string_view message = error.what();
        return UsageRefusal{messages::NeedsValue(message.substr(0, message.find(':')))};
    }

    // What CLI11 leaves are the words of the text and unknown options.
    const std::vector<std::string> extras = app.remaining();
    if (auto fault = FaultBesideTheValues(extras, read))
        return std::move(*fault);
    options.text = TextOf(extras);

    const auto codeValue = LastValue(*code, kCode, options.code);
    if (!codeValue)
        return codeValue.refusal();
    const auto subCodeValue = LastValue(*subCode, kSubCode, options.subCode);
    if (!subCodeValue)
        return subCodeValue.refusal();
    const auto waitValue = LastValue(*wait, kWait, static_cast<unsigned long>(options.waitMs));
    if (!waitValue)
        return waitValue.refusal();
    options.code = static_cast<std::uint8_t>(*codeValue);
    options.subCode = static_cast<std::uint16_t>(*subCodeValue);
    options.waitMs = static_cast<int>(*waitValue);

    if (information != optionsEnd)
        options.action = *information == "--version" ? ReportOptions::Action::Version : ReportOptions::Action::Help;
    return options;
}

std::string ReportUsageText()
{
    return messages::UsageText();
}

} // namespace convtaux::report
