// The one-call C++ report (<convtaux/reporting.h>), the procedure scope
// (<convtaux/procedure_scope.h>) and the version (<convtaux/version.h>),
// through the shared libraries and the umbrella header only.
#include <convtaux/convtaux.h>

#include "tests/support/scoped_temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace convtaux {
namespace {

using namespace std::chrono_literals;

constexpr const char *kOwnLog = "library_cpp_report_test.LOG";

// Without a session bus no collector links: the record is in the program's
// own log, and the result says so and names it.
TEST(OneCallReport, WithoutACollectorTheRecordIsInTheProgramsLog)
{
    testing::ScopedTempFolder folder;
    const ReportResult result = Report(8, 2, "sauvegarde ratée", 0ms);
    EXPECT_TRUE(result);
    EXPECT_FALSE(result.Collected());
    EXPECT_EQ(result.destination, ReportDestination::LogFile);
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.logName, kOwnLog);

    const LogContents log = ReadLogFile(kOwnLog);
    ASSERT_TRUE(log.error.empty()) << log.error;
    ASSERT_EQ(log.records.size(), 1u);
    const TPError &rec = log.records.front();
    EXPECT_EQ(rec.Code, 8);
    EXPECT_EQ(rec.SubCode, 2);
    EXPECT_EQ(rec.ErrText.View(), "sauvegarde rat\xE9" "e");   // Windows-1252
    EXPECT_EQ(rec.ModuleName.View(), "convtaux::Report");
    EXPECT_EQ(rec.ExeName.View(), "library_cpp_report_test");
}

TEST(OneCallReport, ANegativeWaitIsRefusedAndNothingIsRecorded)
{
    testing::ScopedTempFolder folder;
    const ReportResult result = Report(8, 2, "x", -1ms);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.destination, ReportDestination::Nowhere);
    EXPECT_EQ(result.error, EINVAL);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// A log file that cannot be written: nothing recorded, EIO, and the name of
// the log that failed.
TEST(OneCallReport, AnUnwritableLogIsAFailureThatNamesTheLog)
{
    testing::ScopedTempFolder folder;
    std::filesystem::create_directory(kOwnLog);   // a folder where the log should be
    const ReportResult result = Report(8, 2, "x", 0ms);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, EIO);
    EXPECT_EQ(result.logName, kOwnLog);
}

// The record reported through a scope carries the path of every open
// scope; each scope cuts the path back when it ends, on an exception too.
TEST(ProcedureScopeTest, PushesOnEntryPopsOnExitAndReportsWithTheOpenPath)
{
    testing::ScopedTempFolder folder;
    TPError rec{};
    PInitModuleErr(rec, "", "sauvegarde");
    rec.Err2File = 1;   // the log file
    {
        ProcedureScope outer(rec, "Enregistrer");
        EXPECT_EQ(outer.Level(), 0);
        EXPECT_EQ(rec.CallPath.View(), "\\Enregistrer");
        {
            ProcedureScope inner(rec, "Ecrire");
            EXPECT_EQ(inner.Level(), 12);
            EXPECT_EQ(rec.CallPath.View(), "\\Enregistrer\\Ecrire");
            inner.SetError(StatusOutcome{StatusCode::CreationFailed, 2}, "disque plein");
            EXPECT_EQ(rec.CallPath.View(), "\\Enregistrer");
        }
        EXPECT_THROW(
            {
                ProcedureScope thrown(rec, "Fermer");
                throw std::runtime_error("fermeture");
            },
            std::runtime_error);
        EXPECT_EQ(rec.CallPath.View(), "\\Enregistrer");
    }
    EXPECT_EQ(rec.CallPath.View(), "");

    const LogContents log = ReadLogFile("library_cpp_report_test.LOG");
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records.front().CallPath.View(), "\\Enregistrer\\Ecrire");
    EXPECT_EQ(log.records.front().Code, 8);
    EXPECT_EQ(log.records.front().SubCode, 2);
}

// The library loaded at run time is the one these headers describe, and the
// macros are the project's version.
TEST(LibraryVersion, TheLoadedLibraryIsTheVersionOfItsHeaders)
{
    EXPECT_EQ(convtaux_version_number(), CONVTAUX_VERSION_NUMBER);
    EXPECT_STREQ(convtaux_version_string(), CONVTAUX_VERSION_STRING);
    EXPECT_EQ(std::to_string(CONVTAUX_VERSION_MAJOR) + "." + std::to_string(CONVTAUX_VERSION_MINOR) + "."
                  + std::to_string(CONVTAUX_VERSION_PATCH),
              CONVTAUX_VERSION_STRING);
    EXPECT_EQ(std::string(CONVTAUX_VERSION_STRING).rfind(CONVTAUX_PROJECT_VERSION, 0), 0u)
        << CONVTAUX_VERSION_STRING << " is not of version " << CONVTAUX_PROJECT_VERSION;
}

} // namespace
} // namespace convtaux
