// convtaux-log: shows the records of a log file written by the library.
//
//   convtaux-log convtaux.LOG           one aligned line per record
//   convtaux-log --json convtaux.LOG    one JSON object per line
//   convtaux-log - < convtaux.LOG       standard input
//   convtaux-log --to-journal FILE...   the records to the system journal
//   journalctl -o export SYSLOG_IDENTIFIER=convtaux | convtaux-log --from-journal
//                                       the journal's records, listed alike
//
// Records are printed as they are read, a block at a time, in constant
// memory.  Exit status: 0 every byte read as whole records; 1 records shown
// but the file ends in an incomplete record or a length byte is over 100
// (told on standard error); 2 wrong arguments, the file cannot be read or the
// listing cannot be written.
#include "convtaux_version.h"
#include "diagnostics/log_reader.h"
#include <convtaux/status_record_codec.h>
#include "platform/posix/input_file.h"
#include "tools/common/arguments_result.h"
#include "tools/log/journal_modes.h"
#include "tools/log/listing_output.h"
#include "tools/log/log_messages.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using convtaux::log_tool::kDamaged;
using convtaux::log_tool::kFailed;
using convtaux::log_tool::kWhole;
using convtaux::tools::ArgumentsResult;
using convtaux::tools::UsageRefusal;
namespace log_messages = convtaux::log_messages;

// One line of the program's own on standard error.
void Tell(std::string_view text)
{
    std::fputs(log_messages::ErrorLine(text).c_str(), stderr);
}

struct Arguments {
    enum class Action { List, Help, Version };

    Action action = Action::List;
    bool json = false;
    bool toJournal = false;
    bool fromJournal = false;
    std::vector<std::string> paths;    // "-" is standard input
};

int Usage(std::FILE *to, int status)
{
    std::fputs(log_messages::kUsage, to);
    return status;
}

bool AsksForInformation(std::string_view argument)
{
    return argument == "--help" || argument == "-h" || argument == "--version";
}

// An argument that gives the flag a value ("--json=x"): the program knows
// no such option (CLI11 would take "--json=true").
std::optional<std::string_view> FlagWithValue(std::span<const std::string_view> arguments)
{
    for (const std::string_view argument : arguments) {
        if (argument == "--")
            break;
        if (argument.starts_with("--json=") || argument.starts_with("--to-journal=")
            || argument.starts_with("--from-journal="))
            return argument;
    }
    return std::nullopt;
}

UsageRefusal UnknownOption(std::string_view argument)
{
    return {log_messages::UnknownOption(argument)};
}

// What the options and FILEs ask for makes sense together; otherwise the
// refusal.
ArgumentsResult<Arguments> CheckCombination(const Arguments &arguments)
{
    std::string_view refusal;
    if (arguments.toJournal && (arguments.fromJournal || arguments.json))
        refusal = log_messages::kToJournalAlone;
    else if (arguments.fromJournal && !arguments.paths.empty())
        refusal = log_messages::kFromJournalReadsStandardInput;
    else if (!arguments.fromJournal && arguments.paths.empty())
        refusal = log_messages::kNoFile;
    else if (!arguments.toJournal && !arguments.fromJournal && arguments.paths.size() > 1)
        refusal = log_messages::kOneFileOnly;
    else if (arguments.toJournal && std::find(arguments.paths.begin(), arguments.paths.end(), "-") != arguments.paths.end())
        refusal = log_messages::kToJournalReadsFiles;
    if (refusal.empty())
        return arguments;
    return UsageRefusal{std::string(refusal)};
}

// The command line, or its refusal (an empty message: the usage alone).
// Read through CLI11: "--" ends the options; the first "--help" (or "-h")
// or "--version" before it wins over what follows it.
ArgumentsResult<Arguments> ParseArguments(int argc, char **argv)
{
    Arguments arguments;
    const std::vector<std::string_view> all(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto optionsEnd = std::find(all.begin(), all.end(), "--");
    const auto information = std::find_if(all.begin(), optionsEnd, AsksForInformation);
    const std::span<const std::string_view> read(all.begin(), information != optionsEnd ? information : all.end());

    if (const auto refused = FlagWithValue(read))
        return UnknownOption(*refused);
    CLI::App app;
    app.set_help_flag();
    app.allow_extras();   // the FILE, "--" and what the program does not know
    app.add_flag("--json", arguments.json);
    app.add_flag("--to-journal", arguments.toJournal);
    app.add_flag("--from-journal", arguments.fromJournal);
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(read.rbegin(), read.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError &) {
        return UsageRefusal{};   // not reached: every other argument is an extra
    }
    bool optionsEnded = false;
    for (const std::string &extra : app.remaining()) {
        const bool isOption = !optionsEnded && extra.size() > 1 && extra[0] == '-';
        if (isOption && extra == "--") {
            optionsEnded = true;
        } else if (isOption) {
            return UnknownOption(extra);
        } else {
            arguments.paths.push_back(extra);
        }
    }
    if (information != optionsEnd) {
        arguments.action = *information == "--version" ? Arguments::Action::Version : Arguments::Action::Help;
        return arguments;
    }
    return CheckCombination(arguments);
}

// Lists one log file (or standard input); its exit status.
int ListLog(const Arguments &arguments)
{
    const std::string &path = arguments.paths.front();
    const bool standardInput = path == "-";
    const std::string shownName = standardInput ? std::string(log_messages::kStandardInputName) : path;

    auto input = standardInput ? convtaux::platform::SysResult<convtaux::platform::InputFile>(
                                     convtaux::platform::InputFile::StandardInput())
                               : convtaux::platform::InputFile::Open(path);
    if (!input) {
        Tell(log_messages::CannotRead(shownName, convtaux::DescribeReadError(input.error())));
        return kFailed;
    }
    convtaux::ListingOutput listing(arguments.json, shownName);
    if (const auto size = input->RegularFileSize(); size && *size >= convtaux::kStatusRecordSize)
        listing.ExpectIndexesUpTo(*size / convtaux::kStatusRecordSize - 1);
    convtaux::LogReader reader(std::move(*input));

    std::vector<convtaux::TPError> block;
    block.reserve(convtaux::LogReader::kBlockRecords);
    while (reader.ReadBlock(block)) {
        if (!listing.Write(reader.RecordsRead() - block.size(), block)) {
            Tell(log_messages::CannotWriteListing(convtaux::platform::EnglishErrorText(errno)));
            return kFailed;
        }
    }
    int status = listing.Damaged() ? kDamaged : kWhole;
    if (!reader.Status()) {
        Tell(log_messages::About(shownName, log_messages::ReadStopped(reader.RecordsRead(), convtaux::DescribeReadError(reader.Status().error()))));
        return kFailed;
    }
    if (reader.FillerRecords() != 0) {
        Tell(log_messages::About(shownName, log_messages::FillersSkipped(reader.FillerRecords())));
        status = kDamaged;
    }
    if (reader.TailBytes() != 0) {
        const std::uint64_t records = reader.RecordsRead() + reader.FillerRecords();
        Tell(log_messages::About(shownName, log_messages::IncompleteRecord(records * convtaux::kStatusRecordSize,
                                                                           reader.TailBytes(),
                                                                           convtaux::kStatusRecordSize)));
        status = kDamaged;
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    const auto read = ParseArguments(argc, argv);
    if (!read) {
        if (!read.refusal().message.empty())
            Tell(read.refusal().message);
        return Usage(stderr, kFailed);
    }
    const Arguments &arguments = *read;
    switch (arguments.action) {
    case Arguments::Action::Version:
        std::fputs(log_messages::VersionLine(CONVTAUX_VERSION).c_str(), stdout);
        return kWhole;
    case Arguments::Action::Help:
        return Usage(stdout, kWhole);
    case Arguments::Action::List:
        break;
    }
    if (arguments.toJournal)
        return convtaux::log_tool::SendLogsToJournal(arguments.paths);
    if (arguments.fromJournal)
        return convtaux::log_tool::ListFromJournal(arguments.json);
    return ListLog(arguments);
}
