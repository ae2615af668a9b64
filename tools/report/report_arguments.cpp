#include "tools/report/report_arguments.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace convtaux::report {
namespace {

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

ReportUsageError NotANumber(const NumberOption &option, std::string_view text)
{
    return ReportUsageError(std::string(option.name) + " takes a whole number from 0 to "
                            + std::to_string(option.max) + ", not '" + std::string(text) + "'");
}

// The last of the values given to `option` (each one checked), or `fallback`.
unsigned long LastValue(const CLI::Option &given, const NumberOption &option, unsigned long fallback)
{
    unsigned long value = fallback;
    for (const std::string &text : given.results()) {
        const std::optional<unsigned long> number = ParseNumber(text, option.max);
        if (!number)
            throw NotANumber(option, text);
        value = *number;
    }
    return value;
}

// Among what CLI11 did not take: an option before "--" ("-5" too) that the
// program does not know.
void RefuseUnknownOptions(const std::vector<std::string> &extras)
{
    for (const std::string &extra : extras) {
        if (extra == "--")
            return;
        if (extra.size() > 1 && extra.front() == '-')
            throw ReportUsageError("unknown option '" + extra + "'");
    }
}

// "--code=" gives the option an empty value (CLI11 would take the next
// argument instead).
void RefuseEmptyValues(std::span<const std::string_view> arguments)
{
    for (const std::string_view argument : arguments) {
        if (argument == "--")
            return;
        for (const NumberOption *option : {&kCode, &kSubCode, &kWait}) {
            if (argument.size() == option->name.size() + 1 && argument.starts_with(option->name)
                && argument.back() == '=')
                throw NotANumber(*option, "");
        }
    }
}

} // namespace

ReportOptions ParseReportArguments(std::span<const std::string_view> arguments)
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
        RefuseUnknownOptions(app.remaining());
        RefuseEmptyValues(read);
        const std::string_view message = error.what();
        throw ReportUsageError(std::string(message.substr(0, message.find(':'))) + " needs a value");
    }

    // What CLI11 leaves are the words of the text, in order, and unknown
    // options; after "--", words only.
    const std::vector<std::string> extras = app.remaining();
    RefuseUnknownOptions(extras);
    RefuseEmptyValues(read);
    bool optionsEnded = false;
    bool firstWord = true;
    for (const std::string &extra : extras) {
        if (!optionsEnded && extra == "--") {
            optionsEnded = true;
            continue;
        }
        if (!firstWord)
            options.text += ' ';
        options.text += extra;
        firstWord = false;
    }
    options.code = static_cast<std::uint8_t>(LastValue(*code, kCode, options.code));
    options.subCode = static_cast<std::uint16_t>(LastValue(*subCode, kSubCode, options.subCode));
    options.waitMs = static_cast<int>(LastValue(*wait, kWait, static_cast<unsigned long>(options.waitMs)));

    if (information != optionsEnd)
        options.action = *information == "--version" ? ReportOptions::Action::Version : ReportOptions::Action::Help;
    return options;
}

std::string ReportUsageText()
{
    return "usage: convtaux-report [--code N] [--sub-code N] [--wait MS] [--] [TEXT...]\n"
           "       convtaux-report --help | --version\n"
           "Reports one status record through the Convtaux error link to the message\n"
           "server (MSG_SERV.EXE), or, when no server links within MS milliseconds,\n"
           "appends it to convtaux-report.LOG in the current folder.\n"
           "  --code N       status code, 0 to 255 (default 0)\n"
           "  --sub-code N   sub-code, 0 to 65535 (default 0)\n"
           "  --wait MS      how long to wait for the server, 0 to 3600000 (default 1000)\n"
           "  --             ends the options\n"
           "TEXT: the record's text, the arguments joined by blanks, in Windows-1252,\n"
           "cut to its first 100 characters.\n"
           "Exit status: 0 recorded (sent or written to the log file), 1 not recorded,\n"
           "2 usage error.\n";
}

} // namespace convtaux::report
