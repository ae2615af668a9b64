#pragma once
// Every text convtaux-report prints, in English: its refusals of a command
// line and the one line that says where the record went (the English
// meaning of the library's own French messages is in library_note.cpp).
//   ErrorLine(UnknownOption("--bogus")) == "convtaux-report: unknown option '--bogus'\n"
#include <string>
#include <string_view>

namespace convtaux::report::messages {

// "convtaux-report: " + message + line feed.
inline std::string ErrorLine(std::string_view message)
{
    std::string line("convtaux-report: ");
    line += message;
    line += '\n';
    return line;
}

inline std::string VersionLine(std::string_view version)
{
    std::string line("convtaux-report ");
    line += version;
    line += '\n';
    return line;
}

// The usage text, ending with a line feed.
inline std::string UsageText()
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

// --- The command line -------------------------------------------------------

inline std::string NotANumber(std::string_view option, unsigned long max, std::string_view text)
{
    std::string line(option);
    line += " takes a whole number from 0 to ";
    line += std::to_string(max);
    line += ", not '";
    line += text;
    line += "'";
    return line;
}

inline std::string UnknownOption(std::string_view argument)
{
    std::string line("unknown option '");
    line += argument;
    line += "'";
    return line;
}

inline std::string NeedsValue(std::string_view option)
{
    std::string line(option);
    line += " needs a value";
    return line;
}

// --- Where the record went --------------------------------------------------

inline constexpr std::string_view kSentToServer = "record sent to the message server";

inline std::string NotRecorded(std::string_view logName, std::string_view notes)
{
    std::string line("record not recorded: the log file ");
    line += logName;
    line += " could not be written (";
    line += notes;
    line += ")";
    return line;
}

inline std::string WrittenToLog(std::string_view logName, std::string_view why)
{
    std::string line("record written to the log file ");
    line += logName;
    line += ": ";
    line += why;
    return line;
}

} // namespace convtaux::report::messages
