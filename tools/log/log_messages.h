/*
 * Builds the English text convtaux-log prints by plain concatenation; only ErrorLine, VersionLine,
 * SentToJournal and the usage text end in a line feed, as they are printed whole. Callers nest the
 * builders, for instance ErrorLine(About(name, FieldShownCut(index, note))), so a message about an
 * input reads "convtaux-log: NAME: text". The string_view constants hold the command-line refusals
 * and the names shown for inputs that are not files.
 */
#pragma once
// Every text convtaux-log prints, in English: its usage and refusals, and
// what it tells on standard error about a file or the journal it reads.
// A line of its own is ErrorLine(text): "convtaux-log: ", the text and a
// line feed.
//   ErrorLine(UnknownOption("--bogus")) == "convtaux-log: unknown option '--bogus'\n"
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace convtaux::log_messages {

inline std::string ErrorLine(std::string_view text)
{
    // ErrorLine("no FILE given") gives "convtaux-log: no FILE given\n".
    std::string line("convtaux-log: ");
    line += text;
    line += '\n';
    return line;
}

inline std::string VersionLine(std::string_view version)
{
    std::string line("convtaux-log ");
    line += version;
    line += '\n';
    return line;
}

// Printed on standard output for --help and on standard error after any refused command line.
inline constexpr char kUsage[] =
    "usage: convtaux-log [--json] [--] FILE\n"
    "       convtaux-log --to-journal [--] FILE...\n"
    "       convtaux-log --from-journal [--json]\n"
    "Shows each 720-byte record of a Convtaux log file on one line: index,\n"
    "ExeName, ModuleName, ObjectName, CallPath, Code, SubCode, ErrText.\n"
    "FILE - reads standard input.\n"
    "  --json          one JSON object per record instead of aligned columns\n"
    "  --to-journal    sends the records of each FILE to the system journal\n"
    "  --from-journal  lists the records of journalctl -o export or -o json\n"
    "                  output read from standard input\n"
    "  --help          shows this help\n"
    "  --version       shows the version\n"
    "  --              ends the options (for a FILE that begins with -)\n"
    "Exit status: 0 all records whole, 1 damaged data reported on standard\n"
    "error, 2 wrong arguments, unreadable file or failed output.\n";

// --- The command line -------------------------------------------------------

inline std::string UnknownOption(std::string_view argument)
{
    // The argument is inserted as given, between single quotes.
    std::string line("unknown option '");
    line += argument;
    line += "'";
    return line;
}

// The refusals chosen by the check of option combinations; each has no prefix or line feed, which
// ErrorLine adds.
inline constexpr std::string_view kToJournalAlone = "--to-journal goes with neither --from-journal nor --json";
inline constexpr std::string_view kFromJournalReadsStandardInput = "--from-journal reads standard input only";
inline constexpr std::string_view kNoFile = "no FILE given";
inline constexpr std::string_view kOneFileOnly = "one FILE only";
inline constexpr std::string_view kToJournalReadsFiles = "--to-journal reads files, not standard input";

// --- What is read -----------------------------------------------------------

// The names messages give to what is not a file.
inline constexpr std::string_view kStandardInputName = "(standard input)";
// Shown in place of a file name for records read from the journal.
inline constexpr std::string_view kJournalName = "(journal)";

// `text` about the file (or the input) `name`.
inline std::string About(std::string_view name, std::string_view text)
{
    // About("x.LOG", "some text") gives "x.LOG: some text".
    std::string line(name);
    line += ": ";
    line += text;
    return line;
}

inline std::string CannotRead(std::string_view name, std::string_view why)
{
    std::string line("cannot read ");
    line += name;
    line += ": ";
    line += why;
    return line;
}

inline std::string CannotWriteListing(std::string_view why)
{
    std::string line("cannot write the listing: ");
    line += why;
    return line;
}

inline std::string ReadStopped(std::uint64_t afterRecord, std::string_view why)
{
    std::string line("read stopped after record ");
    // Callers pass the number of whole records read when the read failed.
    line += std::to_string(afterRecord);
    line += ": ";
    line += why;
    return line;
}

inline std::string FillersSkipped(std::uint64_t count)
{
    std::string line(std::to_string(count));
    line += " cut-short records filled up by a later writer, skipped";
    return line;
}

inline std::string IncompleteRecord(std::uint64_t atByte, std::size_t bytes, std::size_t recordSize)
{
    // Example: with 720-byte records, 2 whole records then 100 bytes give "incomplete record at
    // byte 1440 (100 of 720 bytes), ignored".
    std::string line("incomplete record at byte ");
    line += std::to_string(atByte);
    line += " (";
    line += std::to_string(bytes);
    line += " of ";
    line += std::to_string(recordSize);
    line += " bytes), ignored";
    return line;
}

inline std::string FieldShownCut(std::uint64_t record, std::string_view note)
{
    std::string line("record ");
    line += std::to_string(record);
    line += ": ";
    line += note;
    // FieldShownCut(7, note) gives "record 7: " followed by the note and ", shown cut to 100".
    line += ", shown cut to 100";
    return line;
}

// --- The journal ------------------------------------------------------------

inline std::string JournalRefuses(std::string_view why, std::uint64_t sent)
{
    // why is the journal error's description; sent counts this file's records already in the
    // journal.
    std::string line("the journal does not take records (");
    line += why;
    line += "); ";
    line += std::to_string(sent);
    line += " sent";
    return line;
}

// On standard output, after a file's records went to the journal.
inline std::string SentToJournal(std::string_view name, std::uint64_t sent)
{
    // Ends in a line feed because it is printed with fputs on standard output, not through
    // ErrorLine.
    std::string count = std::to_string(sent);
    count += " records sent to the journal";
    std::string line(About(name, count));
    line += '\n';
    return line;
}

inline std::string NotSent(std::uint64_t cutShort, std::size_t tailBytes)
{
    // Both counts are printed even when one is zero, for instance "0 cut-short records and 300
    // bytes of an incomplete record not sent".
    std::string line(std::to_string(cutShort));
    line += " cut-short records and ";
    line += std::to_string(tailBytes);
    line += " bytes of an incomplete record not sent";
    return line;
}

} // namespace convtaux::log_messages
