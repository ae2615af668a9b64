// convtaux-log: shows the records of a log file written by the library.
//
//   convtaux-log convtaux.LOG           one aligned line per record
//   convtaux-log --json convtaux.LOG    one JSON object per line
//   convtaux-log - < convtaux.LOG       standard input
//
// Records are printed as they are read, a block at a time, in constant
// memory.  Exit status: 0 every byte read as whole records; 1 records shown
// but the file ends in an incomplete record or a length byte is over 100
// (told on standard error); 2 wrong arguments, the file cannot be read or the
// listing cannot be written.
#include "convtaux_version.h"
#include "diagnostics/log_listing.h"
#include "diagnostics/log_reader.h"
#include "diagnostics/status_record_codec.h"
#include "platform/posix/input_file.h"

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

constexpr int kWhole = 0;
constexpr int kDamaged = 1;
constexpr int kFailed = 2;

constexpr const char *kUsage =
    "usage: convtaux-log [--json] [--] FILE\n"
    "Shows each 720-byte record of a Convtaux log file on one line: index,\n"
    "ExeName, ModuleName, ObjectName, CallPath, Code, SubCode, ErrText.\n"
    "FILE - reads standard input.\n"
    "  --json      one JSON object per record instead of aligned columns\n"
    "  --help      shows this help\n"
    "  --version   shows the version\n"
    "  --          ends the options (for a FILE that begins with -)\n"
    "Exit status: 0 all records whole, 1 damaged data reported on standard\n"
    "error, 2 wrong arguments, unreadable file or failed output.\n";

struct Arguments {
    bool json = false;
    std::string path;    // "-" is standard input
};

int Usage(std::FILE *to, int status)
{
    std::fputs(kUsage, to);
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
        if (argument.starts_with("--json="))
            return argument;
    }
    return std::nullopt;
}

int UnknownOption(std::string_view argument)
{
    std::fprintf(stderr, "convtaux-log: unknown option '%.*s'\n", static_cast<int>(argument.size()), argument.data());
    return Usage(stderr, kFailed);
}

// The command line, or the exit status when there is nothing to list.
// Read through CLI11: "--" ends the options; the first "--help" (or "-h")
// or "--version" before it wins over what follows it.
std::optional<int> ParseArguments(int argc, char **argv, Arguments &arguments)
{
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
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(read.rbegin(), read.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError &) {
        return Usage(stderr, kFailed);   // not reached: every other argument is an extra
    }
    bool optionsEnded = false;
    bool havePath = false;
    for (const std::string &extra : app.remaining()) {
        const bool isOption = !optionsEnded && extra.size() > 1 && extra[0] == '-';
        if (isOption && extra == "--") {
            optionsEnded = true;
        } else if (isOption) {
            return UnknownOption(extra);
        } else if (havePath) {
            std::fprintf(stderr, "convtaux-log: one FILE only\n");
            return Usage(stderr, kFailed);
        } else {
            arguments.path = extra;
            havePath = true;
        }
    }
    if (information != optionsEnd && *information == "--version") {
        std::printf("convtaux-log %s\n", CONVTAUX_VERSION);
        return kWhole;
    }
    if (information != optionsEnd)
        return Usage(stdout, kWhole);
    if (!havePath) {
        std::fprintf(stderr, "convtaux-log: no FILE given\n");
        return Usage(stderr, kFailed);
    }
    return std::nullopt;
}

bool WriteOut(const std::string &text)
{
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    Arguments arguments;
    if (const std::optional<int> status = ParseArguments(argc, argv, arguments))
        return *status;
    const bool standardInput = arguments.path == "-";
    const std::string shownName = standardInput ? "(standard input)" : arguments.path;
    const char *name = shownName.c_str();

    auto input = standardInput ? convtaux::platform::SysResult<convtaux::platform::InputFile>(
                                     convtaux::platform::InputFile::StandardInput())
                               : convtaux::platform::InputFile::Open(arguments.path);
    if (!input) {
        std::fprintf(stderr, "convtaux-log: cannot read %s: %s\n", name,
                     convtaux::DescribeReadError(input.error()).c_str());
        return kFailed;
    }
    convtaux::AlignedListing listing;
    if (const auto size = input->RegularFileSize(); size && *size >= convtaux::kStatusRecordSize)
        listing.ExpectIndexesUpTo(*size / convtaux::kStatusRecordSize - 1);
    convtaux::LogReader reader(std::move(*input));

    int status = kWhole;
    std::vector<convtaux::TPError> block;
    block.reserve(convtaux::LogReader::kBlockRecords);
    std::string text;
    while (reader.ReadBlock(block)) {
        const std::uint64_t first = reader.RecordsRead() - block.size();
        text.clear();
        if (!arguments.json) {
            for (std::size_t i = 0; i < block.size(); ++i)
                listing.Widen(first + i, block[i]);
        }
        for (std::size_t i = 0; i < block.size(); ++i) {
            text += arguments.json ? convtaux::FormatJsonRecord(first + i, block[i])
                                   : listing.Line(first + i, block[i]);
            text += '\n';
        }
        if (!WriteOut(text)) {
            std::fprintf(stderr, "convtaux-log: cannot write the listing: %s\n",
                         convtaux::platform::EnglishErrorText(errno).c_str());
            return kFailed;
        }
        for (std::size_t i = 0; i < block.size(); ++i) {
            for (const std::string &note : convtaux::RecordAnomalies(block[i])) {
                std::fprintf(stderr, "convtaux-log: %s: record %llu: %s, shown cut to 100\n", name,
                             static_cast<unsigned long long>(first + i), note.c_str());
                status = kDamaged;
            }
        }
    }
    if (!reader.Error().empty()) {
        std::fprintf(stderr, "convtaux-log: %s: read stopped after record %llu: %s\n", name,
                     static_cast<unsigned long long>(reader.RecordsRead()), reader.Error().c_str());
        return kFailed;
    }
    if (reader.FillerRecords() != 0) {
        std::fprintf(stderr, "convtaux-log: %s: %llu cut-short records filled up by a later writer, skipped\n", name,
                     static_cast<unsigned long long>(reader.FillerRecords()));
        status = kDamaged;
    }
    if (reader.TailBytes() != 0) {
        const std::uint64_t records = reader.RecordsRead() + reader.FillerRecords();
        std::fprintf(stderr, "convtaux-log: %s: incomplete record at byte %llu (%zu of 720 bytes), ignored\n",
                     name, static_cast<unsigned long long>(records * convtaux::kStatusRecordSize),
                     reader.TailBytes());
        status = kDamaged;
    }
    return status;
}
