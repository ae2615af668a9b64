#include "tools/report/report_arguments.h"

#include <charconv>
#include <optional>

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

} // namespace

ReportOptions ParseReportArguments(std::span<const std::string_view> arguments)
{
    ReportOptions options;
    bool optionsEnded = false;
    bool firstWord = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (optionsEnded || !argument.starts_with("-") || argument == "-") {
            if (!firstWord)
                options.text += ' ';
            options.text += argument;
            firstWord = false;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            options.action = ReportOptions::Action::Help;
            return options;
        }
        if (argument == "--version") {
            options.action = ReportOptions::Action::Version;
            return options;
        }
        const std::string_view name = argument.substr(0, argument.find('='));
        const NumberOption *option = nullptr;
        for (const NumberOption *known : {&kCode, &kSubCode, &kWait})
            if (name == known->name)
                option = known;
        if (option == nullptr)
            throw ReportUsageError("unknown option '" + std::string(argument) + "'");
        std::string_view value;
        if (name.size() < argument.size()) {
            value = argument.substr(name.size() + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            throw ReportUsageError(std::string(name) + " needs a value");
        }
        const std::optional<unsigned long> number = ParseNumber(value, option->max);
        if (!number)
            throw ReportUsageError(std::string(name) + " takes a whole number from 0 to "
                                   + std::to_string(option->max) + ", not '" + std::string(value) + "'");
        if (option == &kCode)
            options.code = static_cast<std::uint8_t>(*number);
        else if (option == &kSubCode)
            options.subCode = static_cast<std::uint16_t>(*number);
        else
            options.waitMs = static_cast<int>(*number);
    }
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
