#pragma once
// The command line of convtaux-report.
//   {"--code", "8", "--sub-code", "2", "sauvegarde", "ratée"}
//       -> Report: code 8, sub-code 2, text "sauvegarde ratée", wait 1000 ms
//   {"--wait=0", "--", "--code"}   -> Report: code 0, text "--code", no wait
//   {"--code", "256"}              -> refused: NotANumber("--code", 255, "256")
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tools/common/arguments_result.h"

namespace convtaux::report {

struct ReportOptions {
    enum class Action { Report, Help, Version };

    Action action = Action::Report;
    std::uint8_t code = 0;
    std::uint16_t subCode = 0;
    int waitMs = 1000;        // for a receiver to link, 0..3,600,000
    std::string text;         // the arguments joined by single blanks, UTF-8
};

// Reads the arguments after the program name (through CLI11).  Options take
// their value as the next argument or after "="; a repeated option keeps its
// last value; "--" ends the options; the first "--help" (or "-h") or
// "--version" wins over everything after it.  A refusal's message comes from
// report_messages.h.
tools::ArgumentsResult<ReportOptions> ParseReportArguments(std::span<const std::string_view> arguments);

// The usage text, ending with a line feed.
std::string ReportUsageText();

} // namespace convtaux::report
