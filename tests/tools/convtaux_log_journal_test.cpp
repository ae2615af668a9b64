// convtaux-log --from-journal run as a program on journalctl output made of
// a library-written log's records, and the journal options' command lines.
// (The real journal, --to-journal and journalctl are in
// msg_serv_journal_test.sh.)
#include "diagnostics/journal_fields.h"
#include "diagnostics/log_reader.h"
#include <convtaux/status_dispatch.h>
#include <convtaux/status_routines.h>
#include "tests/support/scoped_temp_folder.h"
#include "tools/log/log_messages.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace convtaux {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, because the
// stream fails at once.
std::string Slurp(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The program with `args` (quoted by the caller where needed), standard input from `input`.
ToolRun RunTool(const std::string &args, const std::string &input = "/dev/null")
{
    // The command goes through the shell: the tool path and `input` are wrapped in single quotes,
    // while `args` is pasted as it is. Output and errors go to stdout.txt and stderr.txt in the
    // current folder, which each run overwrites.
    std::string command = "'";
    command.append(CONVTAUX_LOG_TOOL).append("' ").append(args).append(" <'").append(input);
    command.append("' >stdout.txt 2>stderr.txt");
    const int status = std::system(command.c_str());
    // std::system returns a wait status; a run that did not end by exiting (for example one killed
    // by a signal) is reported as -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp("stdout.txt"), Slurp("stderr.txt")};
}

// The export form of journalctl for entries of text fields.
std::string ExportOf(const std::vector<std::vector<std::string>> &entries)
{
    std::string out;
    for (const auto &fields : entries) {
        for (const std::string &field : fields)
            out += field + "\n";
        // Every entry ends with the same cursor field and a blank line, and the blank line is what
        // separates entries in the export form.
        out += "__CURSOR=s=x\n\n";
    }
    return out;
}

class JournalListing : public ::testing::Test {
protected:
    // 400 records (more than one block of the listing) from the library's
    // own dispatch, with lengths that widen the columns late.
    JournalListing()
    {
        // The records are built through the library's own init, push and set routines, so the log
        // holds exactly what the library writes.
        TPError module{};
        PInitModuleErr(module, "", "U_TaskL");
        module.ExeName.Assign("convtaux");
        TPError rec{};
        rec.Enabled = 1;
        PInitObjectErr(module, rec, "TCTaskList", 1, "");
        // Codes cycle by i % 5. Only record 390 gets the longer procedure name, and the text grows
        // with i*i (i = 399 gives 159201), so wider values appear near the end of the 400.
        const std::uint8_t codes[] = {2, 3, 6, 8, 10};
        for (int i = 0; i < 400; ++i) {
            const std::uint8_t level = FPushProc(rec, i == 390 ? "_FGetTaskNameList" : "FInit");
            FSetError(level, rec, codes[i % 5], "r\xE9sultat " + std::to_string(i * i),
                      static_cast<std::uint16_t>(i));
        }
        auto input = platform::InputFile::Open("convtaux.LOG");
        LogReader reader(std::move(*input));
        // ReadBlock fills `block` while records remain, and the blocks are appended in file order,
        // so records[i] is record i of the log.
        for (std::vector<TPError> block; reader.ReadBlock(block);)
            records.insert(records.end(), block.begin(), block.end());
    }

    std::vector<std::string> Entry(const TPError &rec) const
    {
        // The timestamp is fixed and the path points at the log in the temporary folder, so every
        // entry differs only by its record.
        return JournalFields(rec, {"2026-12-17T21:50:01.000000Z", (dir.path() / "convtaux.LOG").string()});
    }

    testing::ScopedTempFolder dir;
    std::vector<TPError> records;
};

TEST_F(JournalListing, ListsTheSameBytesAsTheLog)
{
    ASSERT_EQ(records.size(), 400u);
    std::vector<std::vector<std::string>> entries;
    for (const TPError &rec : records) {
        entries.push_back(Entry(rec));
        // One entry without the record fields is slipped in after the seventh. The tool must skip
        // it without a message, since fromJournal.err is expected empty.
        if (entries.size() == 7)
            entries.push_back({"MESSAGE=another program", "_PID=1"});   // not ours: skipped
    }
    std::ofstream("export.txt", std::ios::binary) << ExportOf(entries);

    // The plain listing and the --json listing are each compared byte for byte with the tool's
    // output for the log file itself.
    for (const std::string json : {"", "--json "}) {
        const ToolRun fromLog = RunTool(std::string(json).append("convtaux.LOG"));
        const ToolRun fromJournal = RunTool(std::string(json).append("--from-journal"), "export.txt");
        ASSERT_EQ(fromLog.status, 0) << fromLog.err;
        EXPECT_EQ(fromJournal.status, 0) << fromJournal.err;
        EXPECT_EQ(fromJournal.err, "");
        EXPECT_EQ(fromJournal.out, fromLog.out) << json;
    }
}

TEST_F(JournalListing, DamagedEntriesAreToldAndTheRestListed)
{
    // The last field is CONVTAUX_RECORD. Dropping one hex digit makes it 1439 digits, so the
    // second entry (index 1) is reported, the run exits 1, and the other two entries still give
    // two lines.
    std::vector<std::string> broken = Entry(records[1]);
    broken.back().pop_back();   // CONVTAUX_RECORD one digit short
    std::ofstream("export.txt", std::ios::binary) << ExportOf({Entry(records[0]), broken, Entry(records[2])});
    const ToolRun run = RunTool("--from-journal", "export.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, log_messages::ErrorLine(log_messages::About(
                           log_messages::kJournalName, "entry 1: CONVTAUX_RECORD is not 1440 hexadecimal digits")));
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2);

    // With no input named, standard input is /dev/null. An empty journal is not an error: status 0
    // and nothing listed.
    const ToolRun empty = RunTool("--from-journal");
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
}

TEST_F(JournalListing, OptionsThatDoNotGoTogetherAreRefused)
{
    const struct {
        const char *args;
        std::string reason;
    } cases[] = {
        {"--from-journal convtaux.LOG", std::string(log_messages::kFromJournalReadsStandardInput)},
        {"--to-journal", std::string(log_messages::kNoFile)},
        {"--to-journal --json convtaux.LOG", std::string(log_messages::kToJournalAlone)},
        {"--to-journal --from-journal", std::string(log_messages::kToJournalAlone)},
        {"--to-journal -", std::string(log_messages::kToJournalReadsFiles)},
        {"--to-journal=1 convtaux.LOG", log_messages::UnknownOption("--to-journal=1")},
        {"convtaux.LOG convtaux.LOG", std::string(log_messages::kOneFileOnly)},
    };
    for (const auto &c : cases) {
        const ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_EQ(run.out, "") << c.args;
        // rfind(..., 0) == 0 only checks that the error output starts with the expected line, so a
        // usage text may follow it.
        EXPECT_EQ(run.err.rfind(log_messages::ErrorLine(c.reason), 0), 0u) << c.args << ": " << run.err;
    }
}

} // namespace
} // namespace convtaux
