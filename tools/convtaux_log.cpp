// convtaux-log: shows the records of a log file written by the library.
//
//   convtaux-log convtaux.LOG           one aligned line per record
//   convtaux-log --json convtaux.LOG    one JSON object per line
//
// Exit status: 0 every byte read as whole records; 1 records shown but the
// file ends in an incomplete record or a length byte is over 100 (told on
// standard error); 2 wrong arguments or the file cannot be read.
#include "diagnostics/log_listing.h"
#include "diagnostics/log_reader.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr const char *kUsage =
    "usage: convtaux-log [--json] FILE\n"
    "Shows each 720-byte record of a Convtaux log file on one line: index,\n"
    "ExeName, ModuleName, ObjectName, CallPath, Code, SubCode, ErrText.\n"
    "  --json   one JSON object per record instead of aligned columns\n"
    "Exit status: 0 all records whole, 1 damaged data reported on standard\n"
    "error, 2 wrong arguments or unreadable file.\n";

int Usage(std::FILE *to, int status)
{
    std::fputs(kUsage, to);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    bool json = false;
    const char *path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--json")
            json = true;
        else if (arg == "--help" || arg == "-h")
            return Usage(stdout, 0);
        else if (path == nullptr && (!arg.starts_with("-") || arg == "-"))
            path = argv[i];
        else
            return Usage(stderr, 2);
    }
    if (path == nullptr)
        return Usage(stderr, 2);

    const convtaux::LogContents log = convtaux::ReadLogFile(path);
    if (!log.error.empty() && log.records.empty()) {
        std::fprintf(stderr, "convtaux-log: cannot read %s: %s\n", path, log.error.c_str());
        return 2;
    }

    int status = 0;
    if (json) {
        for (std::size_t i = 0; i < log.records.size(); ++i)
            std::printf("%s\n", convtaux::FormatJsonRecord(i, log.records[i]).c_str());
    } else {
        for (const std::string &line : convtaux::FormatAlignedListing(log.records))
            std::printf("%s\n", line.c_str());
    }
    for (std::size_t i = 0; i < log.records.size(); ++i) {
        for (const std::string &note : convtaux::RecordAnomalies(log.records[i])) {
            std::fprintf(stderr, "convtaux-log: %s: record %zu: %s, shown cut to 100\n", path, i,
                         note.c_str());
            status = 1;
        }
    }
    if (log.tailBytes != 0) {
        std::fprintf(stderr,
                     "convtaux-log: %s: incomplete record at byte %zu (%zu of 720 bytes), ignored\n",
                     path, log.records.size() * 720, log.tailBytes);
        status = 1;
    }
    if (!log.error.empty()) {
        std::fprintf(stderr, "convtaux-log: %s: read stopped after record %zu: %s\n", path,
                     log.records.size(), log.error.c_str());
        status = 2;
    }
    return status;
}
