#include "platform/private_profile.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "platform/atomic_file.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace convtaux::platform {
namespace {

namespace fs = std::filesystem;
using convtaux::test::ChildOutcome;
using convtaux::test::FolderEntries;
using convtaux::test::ReadBytes;
using convtaux::test::RunInChild;
using convtaux::test::SkipChild;
using convtaux::test::TempFolder;
using convtaux::test::WriteBytes;

class PrivateProfile : public ::testing::Test {
protected:
    fs::path Ini() const { return folder.path() / "Convtaux.ini"; }
    TempFolder folder;
};

unsigned Mode(const fs::path &file)
{
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::string Repeat(std::string_view piece, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += piece;
    return s;
}

TEST_F(PrivateProfile, MissingFileOrFolderGivesTheDefault)
{
    EXPECT_EQ(ReadProfileString("Param", "FFTaux", "6.55957", Ini()), "6.55957");
    EXPECT_EQ(ReadProfileString("Param", "FFTaux", "0", folder.path() / "no" / "Convtaux.ini"), "0");
    fs::create_directory(Ini());  // not a file: unreadable, so the default
    EXPECT_EQ(ReadProfileString("Param", "FFTaux", "d", Ini()), "d");
}

TEST_F(PrivateProfile, ValuesAreCutTo1023Characters)
{
    const std::string e = "\xC3\xA9";  // é, two bytes, one character
    WriteBytes(Ini(), "[Param]\n"
                      "Exact=" + std::string(1023, 'x') + "\n"
                      "Long=" + std::string(1024, 'y') + "\n"
                      "Accents=\"" + Repeat(e, 1100) + "\"\n");
    EXPECT_EQ(ReadProfileString("Param", "Exact", "", Ini()), std::string(1023, 'x'));
    EXPECT_EQ(ReadProfileString("Param", "Long", "", Ini()), std::string(1023, 'y'));
    EXPECT_EQ(ReadProfileString("Param", "Accents", "", Ini()), Repeat(e, 1023));
    EXPECT_EQ(ReadProfileString("Param", "Missing", std::string(2000, 'z'), Ini()), std::string(1023, 'z'));
}

TEST_F(PrivateProfile, Windows1252FileLoadsWithItsAccentsAndIsRewrittenAsUtf8)
{
    WriteBytes(Ini(), "[Param]\r\nLabelDevise=Fran\xE7" "ais\r\nLabelDevDest=\x80uro l\xE9ger\r\n");
    EXPECT_EQ(ReadProfileString("Param", "LabelDevise", "", Ini()), "Fran\xC3\xA7" "ais");
    EXPECT_EQ(ReadProfileString("Param", "LabelDevDest", "", Ini()), "\xE2\x82\xAC" "uro l\xC3\xA9ger");

    ASSERT_FALSE(WriteProfileString("Param", "FFTaux", "1", Ini()));
    EXPECT_EQ(ReadBytes(Ini()), "[Param]\r\nLabelDevise=Fran\xC3\xA7" "ais\r\n"
                                "LabelDevDest=\xE2\x82\xAC" "uro l\xC3\xA9ger\r\nFFTaux=1\r\n");
}

TEST_F(PrivateProfile, Utf8FileIsReadAsUtf8)
{
    WriteBytes(Ini(), "[Param]\nLabelDevise=Fran\xC3\xA7" "ais\n");
    EXPECT_EQ(ReadProfileString("Param", "LabelDevise", "", Ini()), "Fran\xC3\xA7" "ais");
}

TEST_F(PrivateProfile, WritesCreateTheFileAndKeepEverythingElse)
{
    ASSERT_FALSE(WriteProfileString("Param", "LabelDevise", "Mark ALLEMAND", Ini()));
    EXPECT_EQ(ReadBytes(Ini()), "[Param]\nLabelDevise=Mark ALLEMAND\n");
    EXPECT_EQ(Mode(Ini()), 0600u);

    WriteBytes(Ini(), "; mine\n[Other]\nX=1\n[Param]\nLabelDevise=A\nFFTaux=2\n");
    ::chmod(Ini().c_str(), 0640);
    ASSERT_FALSE(WriteProfileString("param", "labeldevise", "B", Ini()));
    ASSERT_FALSE(WriteProfileString("Param", "DevDestTaux", "0", Ini()));
    EXPECT_EQ(ReadBytes(Ini()), "; mine\n[Other]\nX=1\n[Param]\nLabelDevise=B\nFFTaux=2\nDevDestTaux=0\n");
    EXPECT_EQ(Mode(Ini()), 0640u);
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"Convtaux.ini"});
}

TEST_F(PrivateProfile, ASymbolicLinkStaysALink)
{
    fs::create_directory(folder.path() / "dotfiles");
    WriteBytes(folder.path() / "dotfiles" / "real.ini", "[Param]\nK=1\n");
    fs::create_symlink("dotfiles/real.ini", Ini());
    ASSERT_FALSE(WriteProfileString("Param", "K", "2", Ini()));
    EXPECT_TRUE(fs::is_symlink(Ini()));
    EXPECT_EQ(ReadBytes(folder.path() / "dotfiles" / "real.ini"), "[Param]\nK=2\n");
    EXPECT_EQ(FolderEntries(folder.path() / "dotfiles"), std::vector<std::string>{"real.ini"});
}

TEST_F(PrivateProfile, RefusedWritesLeaveTheFileAlone)
{
    const std::string before = "[Param]\nK=1\n";
    WriteBytes(Ini(), before);
    for (const auto &[section, key, value] :
         {std::tuple{"Param", "K", "two\nlines"}, {"Param", "K=", "1"}, {"", "K", "1"},
          {"Param", "K", "Fran\xE7" "ais"}}) {
        const auto error = WriteProfileString(section, key, value, Ini());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->step, FileWriteStep::CheckArguments);
        EXPECT_EQ(error->code, std::errc::invalid_argument);
    }
    EXPECT_EQ(ReadBytes(Ini()), before);
}

TEST_F(PrivateProfile, AnUnreadableOldFileIsNotOverwritten)
{
    fs::create_directory(Ini());
    const auto error = WriteProfileString("Param", "K", "1", Ini());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->step, FileWriteStep::ReadOldFile);
    EXPECT_TRUE(fs::is_directory(Ini()));
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"Convtaux.ini"});
}

// A write that fails part way (the file size limit stops the temporary file):
// the temporary file is removed and the old file keeps every byte.
TEST_F(PrivateProfile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    const std::string before = "[Param]\nK=old\n";
    WriteBytes(Ini(), before);
    const ChildOutcome outcome = RunInChild([&]() -> std::string {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return "setrlimit failed";
        const auto error = WriteProfileString("Param", "K", std::string(200, 'n'), Ini());
        if (!error)
            return "the write went through";
        if (error->step != FileWriteStep::WriteTempFile || error->code != std::errc::file_too_large)
            return "unexpected failure: " + error->Describe();
        return "";
    });
    EXPECT_EQ(outcome.message, "");
    EXPECT_EQ(ReadBytes(Ini()), before);
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"Convtaux.ini"});
}

// A folder that refuses writes, even to root.
TEST_F(PrivateProfile, AReadOnlyFolderFailsTheWrite)
{
    const std::string before = "[Param]\nK=old\n";
    WriteBytes(Ini(), before);
    const ChildOutcome outcome = RunInChild([&]() -> std::string {
        const std::string means = convtaux::test::MakeFolderUnwritable(folder.path());
        if (means.empty())
            return SkipChild("neither a private mount namespace nor another user is available");
        if (ReadProfileString("Param", "K", "", Ini()) != "old")
            return "the old value does not read (" + means + ")";
        const auto error = WriteProfileString("Param", "K", "new", Ini());
        if (!error)
            return "the write went through (" + means + ")";
        if (error->step != FileWriteStep::CreateTempFile)
            return "unexpected failure (" + means + "): " + error->Describe();
        return "";
    });
    if (outcome.skipped)
        GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.message, "");
    EXPECT_EQ(ReadBytes(Ini()), before);
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"Convtaux.ini"});
}

// The rename itself fails (the file is a mount point, EBUSY): the temporary
// file, already written, must go.
TEST_F(PrivateProfile, AFailedRenameRemovesTheTemporaryFile)
{
    const std::string before = "[Param]\nK=old\n";
    WriteBytes(Ini(), before);
    WriteBytes(folder.path() / "other", "x");
    const ChildOutcome outcome = RunInChild([&]() -> std::string {
        if (!convtaux::test::EnterPrivateMountNamespace()
            || ::mount(Ini().c_str(), Ini().c_str(), nullptr, MS_BIND, nullptr) != 0)
            return SkipChild("no private mount namespace (needs root)");
        const auto error = WriteProfileString("Param", "K", "new", Ini());
        if (!error)
            return "the write went through";
        if (error->step != FileWriteStep::ReplaceOldFile || error->code != std::errc::device_or_resource_busy)
            return "unexpected failure: " + error->Describe();
        if (FolderEntries(folder.path()) != std::vector<std::string>{"Convtaux.ini", "other"})
            return "the temporary file was left behind";
        return "";
    });
    if (outcome.skipped)
        GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.message, "");
    EXPECT_EQ(ReadBytes(Ini()), before);
}

TEST(FileWriteError, DescribesTheStepAndTheCause)
{
    const FileWriteError error{FileWriteStep::CreateTempFile,
                               std::make_error_code(std::errc::read_only_file_system)};
    EXPECT_EQ(error.Describe(), "creating the temporary file: Read-only file system");
}

} // namespace
} // namespace convtaux::platform
