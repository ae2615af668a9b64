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
    return "convtaux-report: " + std::string(message) + '\n';
}

inline std::string VersionLine(std::string_view version)
{
    return "convtaux-report " + std::string(version) + '\n';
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
    return std::string(option) + " takes a whole number from 0 to " + std::to_string(max) + ", not '"
           + std::string(text) + "'";
}

inline std::string UnknownOption(std::string_view argument)
{
    return "unknown option '" + std::string(argument) + "'";
}

inline std::string NeedsValue(std::string_view option)
{
    return std::string(option) + " needs a value";
}

// --- Where the record went --------------------------------------------------

inline constexpr std::string_view kSentToServer = "record sent to the message server";

inline std::string NotRecorded(std::string_view logName, std::string_view notes)
{
    return "record not recorded: the log file " + std::string(logName) + " could not be written ("
           + std::string(notes) + ")";
}

inline std::string WrittenToLog(std::string_view logName, std::string_view why)
{
    return "record written to the log file " + std::string(logName) + ": " + std::string(why);
}

} // namespace convtaux::report::messages
