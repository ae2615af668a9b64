#include "platform/posix/private_profile.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/posix/atomic_file.h"
#include "platform/text/utf8_text.h"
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

// Another program's section in Windows-1252 beside ours: a save changes only
// the bytes of its own keys, and writes them in the file's code page.
TEST_F(PrivateProfile, AWindows1252FileKeepsItsBytesAndItsCodePage)
{
    const std::string autre = "[Autre]\r\nTitre=M\xE9" "daille d'or\r\n; \xAB r\xE9glages \xBB\r\n";
    WriteBytes(Ini(), autre + "[Param]\r\nLabelDevise=Fran\xE7" "ais\r\nLabelDevDest=\x80uro l\xE9ger\r\n");
    EXPECT_EQ(ReadProfileString("Param", "LabelDevise", "", Ini()), "Fran\xC3\xA7" "ais");
    EXPECT_EQ(ReadProfileString("Param", "LabelDevDest", "", Ini()), "\xE2\x82\xAC" "uro l\xC3\xA9ger");

    PrivateProfileFile ini(Ini());
    ASSERT_TRUE(ini.Write("Param", "FFTaux", "1"));
    EXPECT_EQ(ReadBytes(Ini()), autre + "[Param]\r\nLabelDevise=Fran\xE7" "ais\r\n"
                                "LabelDevDest=\x80uro l\xE9ger\r\nFFTaux=1\r\n");
    ASSERT_TRUE(ini.Write("Param", "LabelDevise", "\xC3\x89" "cu \xE2\x82\xAC"));  // "Écu €"
    ASSERT_TRUE(ini.Write("Neuf", "Cl\xC3\xA9", "\xC3\xA9t\xC3\xA9"));              // Clé=été
    EXPECT_EQ(ReadBytes(Ini()), autre + "[Param]\r\nLabelDevise=\xC9" "cu \x80\r\n"
                                "LabelDevDest=\x80uro l\xE9ger\r\nFFTaux=1\r\n[Neuf]\r\nCl\xE9=\xE9t\xE9\r\n");
    EXPECT_EQ(ReadProfileString("Autre", "Titre", "", Ini()), "M\xC3\xA9" "daille d'or");
    EXPECT_EQ(ReadProfileString("Neuf", "Cl\xC3\xA9", "", Ini()), "\xC3\xA9t\xC3\xA9");
}

// Text that Windows-1252 cannot hold, or whose 1252 bytes would read as
// UTF-8, goes in UTF-8 on that line alone, and every value reads back.
TEST_F(PrivateProfile, TextThat1252CannotCarryGoesInUtf8OnItsOwnLine)
{
    const std::string autre = "[Autre]\nTitre=M\xE9" "daille\n";
    for (const auto &[value, line] :
         {std::pair<std::string, std::string>{"\xE6\x97\xA5" "en", "K=\xE6\x97\xA5" "en"},  // 日en
          {"\xC3\x83\xC2\xA9", "K=\xC3\x83\xC2\xA9"},  // "Ã©": C3 A9 in 1252 would read as "é"
          {"\xC3\xA9", "K=\xE9"}}) {
        WriteBytes(Ini(), autre + "[Param]\nK=old\n");
        ASSERT_TRUE(WriteProfileString("Param", "K", value, Ini()));
        EXPECT_EQ(ReadBytes(Ini()), autre + "[Param]\n" + line + "\n");
        EXPECT_EQ(ReadProfileString("Param", "K", "", Ini()), value);
    }
}

TEST_F(PrivateProfile, Utf8FileIsReadAsUtf8)
{
    WriteBytes(Ini(), "[Param]\nLabelDevise=Fran\xC3\xA7" "ais\n");
    EXPECT_EQ(ReadProfileString("Param", "LabelDevise", "", Ini()), "Fran\xC3\xA7" "ais");
}

TEST_F(PrivateProfile, WritesCreateTheFileAndKeepEverythingElse)
{
    ASSERT_TRUE(WriteProfileString("Param", "LabelDevise", "Mark ALLEMAND", Ini()));
    EXPECT_EQ(ReadBytes(Ini()), "[Param]\nLabelDevise=Mark ALLEMAND\n");
    EXPECT_EQ(Mode(Ini()), 0600u);

    WriteBytes(Ini(), "; mine\n[Other]\nX=1\n[Param]\nLabelDevise=A\nFFTaux=2\n");
    ::chmod(Ini().c_str(), 0640);
    ASSERT_TRUE(WriteProfileString("param", "labeldevise", "B", Ini()));
    ASSERT_TRUE(WriteProfileString("Param", "DevDestTaux", "0", Ini()));
    EXPECT_EQ(ReadBytes(Ini()), "; mine\n[Other]\nX=1\n[Param]\nLabelDevise=B\nFFTaux=2\nDevDestTaux=0\n");
    EXPECT_EQ(Mode(Ini()), 0640u);
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"Convtaux.ini"});
}

TEST_F(PrivateProfile, ASymbolicLinkStaysALink)
{
    fs::create_directory(folder.path() / "dotfiles");
    WriteBytes(folder.path() / "dotfiles" / "real.ini", "[Param]\nK=1\n");
    fs::create_symlink("dotfiles/real.ini", Ini());
    ASSERT_TRUE(WriteProfileString("Param", "K", "2", Ini()));
    EXPECT_TRUE(fs::is_symlink(Ini()));
    EXPECT_EQ(ReadBytes(folder.path() / "dotfiles" / "real.ini"), "[Param]\nK=2\n");
    EXPECT_EQ(FolderEntries(folder.path() / "dotfiles"), std::vector<std::string>{"real.ini"});
}

// A file with a second name (a hard link kept elsewhere by the user): both
// names see the write, shorter then longer, and the file keeps its inode.
TEST_F(PrivateProfile, AHardLinkedFileIsWrittenInPlace)
{
    const fs::path other = folder.path() / "copie.ini";
    WriteBytes(Ini(), "[Param]\nK=" + std::string(50, 'o') + "\nL=1\n");
    fs::create_hard_link(Ini(), other);
    ASSERT_TRUE(WriteProfileString("Param", "K", "2", Ini()));
    EXPECT_EQ(ReadBytes(other), "[Param]\nK=2\nL=1\n");
    ASSERT_TRUE(WriteProfileString("Param", "M", std::string(200, 'm'), Ini()));
    EXPECT_EQ(ReadBytes(other), "[Param]\nK=2\nL=1\nM=" + std::string(200, 'm') + "\n");
    EXPECT_EQ(fs::hard_link_count(Ini()), 2u);
    EXPECT_TRUE(fs::equivalent(Ini(), other));
    EXPECT_EQ(FolderEntries(folder.path()), (std::vector<std::string>{"Convtaux.ini", "copie.ini"}));
}

TEST_F(PrivateProfile, RefusedWritesLeaveTheFileAlone)
{
    const std::string before = "[Param]\nK=1\n";
    WriteBytes(Ini(), before);
    for (const auto &[section, key, value] :
         {std::tuple{"Param", "K", "two\nlines"}, {"Param", "K=", "1"}, {"", "K", "1"},
          {"Param", "K", "Fran\xE7" "ais"}}) {
        const auto written = WriteProfileString(section, key, value, Ini());
        ASSERT_FALSE(written);
        EXPECT_STREQ(written.error().call, file_write_step::kCheckArguments);
        EXPECT_EQ(written.error().code, EINVAL);
    }
    EXPECT_EQ(ReadBytes(Ini()), before);
}

TEST_F(PrivateProfile, AnUnreadableOldFileIsNotOverwritten)
{
    fs::create_directory(Ini());
    const auto written = WriteProfileString("Param", "K", "1", Ini());
    ASSERT_FALSE(written);
    EXPECT_STREQ(written.error().call, file_write_step::kReadOldFile);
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
        const auto written = WriteProfileString("Param", "K", std::string(200, 'n'), Ini());
        if (written)
            return "the write went through";
        if (std::string_view(written.error().call) != file_write_step::kWriteTempFile || written.error().code != EFBIG)
            return "unexpected failure: " + written.error().Describe();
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
        if (means == "permission bits")
            return SkipChild("a 0555 folder of one's own with a file one may write is written in place");
        if (ReadProfileString("Param", "K", "", Ini()) != "old")
            return "the old value does not read (" + means + ")";
        const auto written = WriteProfileString("Param", "K", "new", Ini());
        if (written)
            return "the write went through (" + means + ")";
        const std::string_view step = written.error().call;
        if (step != file_write_step::kCheckOldFile && step != file_write_step::kCreateTempFile)
            return "unexpected failure (" + means + "): " + written.error().Describe();
        return "";
    });
    if (outcome.skipped)
        GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.message, "");
    EXPECT_EQ(ReadBytes(Ini()), before);
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"Convtaux.ini"});
}

// Makes the test's folder unwritable (0555) for an ordinary user who may
// write the file in it; "" when that cannot be had.  In a child.
std::string LockFolderAsOrdinaryUser(const fs::path &folder)
{
    const std::string user = convtaux::test::BecomeOrdinaryUser(folder);
    if (user.empty() || ::chmod(folder.c_str(), 0555) != 0 || ::access(folder.c_str(), W_OK) == 0)
        return "";
    return user;
}

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity &) const = default;
};

FileIdentity IdentityOf(const fs::path &file)
{
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? FileIdentity{info.st_dev, info.st_ino} : FileIdentity{};
}

// A 0555 folder that holds a file its user may write: the temporary file
// cannot be made, so the file is written in place, shorter then longer, and
// keeps its inode, its mode and the right length.
TEST_F(PrivateProfile, AWritableFileInAReadOnlyFolderIsWrittenInPlace)
{
    WriteBytes(Ini(), "[Autre]\nTitre=M\xE9" "daille\n[Param]\nK=" + std::string(100, 'o') + "\nL=1\n");
    ::chmod(Ini().c_str(), 0640);
    const FileIdentity identity = IdentityOf(Ini());
    const ChildOutcome outcome = RunInChild([&]() -> std::string {
        const std::string user = LockFolderAsOrdinaryUser(folder.path());
        if (user.empty())
            return SkipChild("cannot become an ordinary user in a 0555 folder");
        PrivateProfileFile ini(Ini());
        if (const auto written = ini.Write("Param", "K", "court"); !written)
            return "the shorter write failed as " + user + ": " + written.error().Describe();
        if (ReadBytes(Ini()) != "[Autre]\nTitre=M\xE9" "daille\n[Param]\nK=court\nL=1\n")
            return "after the shorter write: " + ReadBytes(Ini());
        if (const auto written = ini.Write("Param", "M", std::string(300, 'm')); !written)
            return "the longer write failed as " + user + ": " + written.error().Describe();
        return "";
    });
    ::chmod(folder.path().c_str(), 0755);
    if (outcome.skipped)
        GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.message, "");
    EXPECT_EQ(ReadBytes(Ini()), "[Autre]\nTitre=M\xE9" "daille\n[Param]\nK=court\nL=1\nM=" + std::string(300, 'm') + "\n");
    EXPECT_EQ(IdentityOf(Ini()), identity);
    EXPECT_EQ(Mode(Ini()), 0640u);
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"Convtaux.ini"});
}

// When the write in place cannot be done either (the file size limit), the
// failure is reported and the file keeps every byte: the room is checked
// before the first byte is written.
TEST_F(PrivateProfile, AFailedWriteInPlaceIsReportedAndChangesNothing)
{
    const std::string before = "[Param]\nK=old\n";
    WriteBytes(Ini(), before);
    const ChildOutcome outcome = RunInChild([&]() -> std::string {
        const std::string user = LockFolderAsOrdinaryUser(folder.path());
        if (user.empty())
            return SkipChild("cannot become an ordinary user in a 0555 folder");
        const rlimit limit{64, 64};  // the signal's default action would end the child
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return "setrlimit failed";
        const auto written = WriteProfileString("Param", "K", std::string(200, 'n'), Ini());
        if (written)
            return "the write went through as " + user;
        if (std::string_view(written.error().call) != file_write_step::kReserveInPlace || written.error().code != EFBIG)
            return "unexpected failure: " + written.error().Describe();
        return "";
    });
    ::chmod(folder.path().c_str(), 0755);
    if (outcome.skipped)
        GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.message, "");
    EXPECT_EQ(ReadBytes(Ini()), before);
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"Convtaux.ini"});
}

// The same on a full disk: the room for the longer file is reserved first,
// so the failure comes before the first byte is written over.  Root mounts a
// small file system of its own, then the child writes as an ordinary user.
TEST_F(PrivateProfile, AFullDiskFailsAWriteInPlaceBeforeItStarts)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    const fs::path disk = folder.path() / "disk";
    fs::create_directory(disk);
    const fs::path ini = disk / "Convtaux.ini";
    const std::string before = "[Param]\nK=old\n";
    const ChildOutcome outcome = RunInChild([&]() -> std::string {
        if (!convtaux::test::EnterPrivateMountNamespace()
            || ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
            return SkipChild("no private mount namespace");
        WriteBytes(ini, before);
        const int fill = ::open((disk / "fill").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const std::string page(4096, 'f');
        while (fill >= 0 && ::write(fill, page.data(), page.size()) > 0) {
        }
        ::close(fill);
        if (LockFolderAsOrdinaryUser(disk).empty())
            return SkipChild("cannot become an ordinary user in a 0555 folder");
        const auto written = WriteProfileString("Param", "K", std::string(5000, 'n'), ini);
        if (written)
            return "the write went through";
        if (std::string_view(written.error().call) != file_write_step::kReserveInPlace || written.error().code != ENOSPC)
            return "unexpected failure: " + written.error().Describe();
        return ReadBytes(ini) == before ? "" : "the file changed: " + ReadBytes(ini).substr(0, 40);
    });
    if (outcome.skipped)
        GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.message, "");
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
        const auto written = WriteProfileString("Param", "K", "new", Ini());
        if (written)
            return "the write went through";
        if (std::string_view(written.error().call) != file_write_step::kReplaceOldFile || written.error().code != EBUSY)
            return "unexpected failure: " + written.error().Describe();
        if (FolderEntries(folder.path()) != std::vector<std::string>{"Convtaux.ini", "other"})
            return "the temporary file was left behind";
        return "";
    });
    if (outcome.skipped)
        GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.message, "");
    EXPECT_EQ(ReadBytes(Ini()), before);
}

// Owner and group of a file, or -1 each.
std::pair<long, long> Owner(const fs::path &file)
{
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? std::pair<long, long>{info.st_uid, info.st_gid}
                                            : std::pair<long, long>{-1, -1};
}

// UTF-16 bytes of `text` after a byte order mark, in either order.
std::string Utf16Bytes(std::u16string_view text, Utf16Order order)
{
    std::string bytes;
    for (const char16_t unit : std::u16string(u"\uFEFF") + std::u16string(text)) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += order == Utf16Order::LittleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

// Lines in UTF-8 and in Windows-1252 side by side: each line is read in its
// own encoding, so one stray 1252 byte no longer garbles the UTF-8 labels.
TEST_F(PrivateProfile, EncodingIsChosenLineByLine)
{
    WriteBytes(Ini(), "[Param]\r\nLabelDevise=Fran\xC3\xA7" "ais\r\n; r\xE9glages\r\n"
                      "LabelDevDest=\x80uro l\xE9ger\r\n");
    PrivateProfileFile ini(Ini());
    EXPECT_EQ(ini.Read("Param", "LabelDevise", ""), "Fran\xC3\xA7" "ais");
    EXPECT_EQ(ini.Read("Param", "LabelDevDest", ""), "\xE2\x82\xAC" "uro l\xC3\xA9ger");
}

// A UTF-8 byte order mark in front of a Windows-1252 line: the section is
// still found, and a write keeps the mark and the one [Param] section.
TEST_F(PrivateProfile, AByteOrderMarkIsSkippedAndTheSectionKept)
{
    WriteBytes(Ini(), "\xEF\xBB\xBF[Param]\r\nLabelDevise=Fran\xE7" "ais\r\n");
    EXPECT_EQ(ReadProfileString("Param", "LabelDevise", "", Ini()), "Fran\xC3\xA7" "ais");
    ASSERT_TRUE(WriteProfileString("Param", "LabelDevise", "Mark", Ini()));
    EXPECT_EQ(ReadBytes(Ini()), "\xEF\xBB\xBF[Param]\r\nLabelDevise=Mark\r\n");
}

// UTF-16 bytes of `text`, after a byte order mark or without one.
std::string Utf16Bytes(std::u16string_view text, Utf16Order order, bool marked)
{
    const std::string bytes = Utf16Bytes(text, order);
    return marked ? bytes : bytes.substr(2);
}

// What Windows editors write: UTF-16, with or without a byte order mark.  It
// reads, and a write keeps it UTF-16 in its own byte order with its mark as
// found; the other lines keep their bytes, even a lone surrogate.
TEST_F(PrivateProfile, Utf16FilesStayUtf16)
{
    const std::u16string other = u"; mine \xD800 \u00AB\r\n[Param]\r\nLabelDevise=Fran\u00E7ais \u20AC\r\n";
    for (const Utf16Order order : {Utf16Order::LittleEndian, Utf16Order::BigEndian}) {
        for (const bool marked : {true, false}) {
            SCOPED_TRACE(std::string(order == Utf16Order::LittleEndian ? "LE" : "BE") + (marked ? " marked" : ""));
            WriteBytes(Ini(), Utf16Bytes(other + u"FFTaux=2,5\r\n", order, marked));
            PrivateProfileFile ini(Ini());
            EXPECT_EQ(ini.Read("Param", "LabelDevise", ""), "Fran\xC3\xA7" "ais \xE2\x82\xAC");
            EXPECT_EQ(ini.Read("Param", "FFTaux", ""), "2,5");
            ASSERT_TRUE(ini.Write("Param", "FFTaux", "1.5"));
            ASSERT_TRUE(ini.Write("Param", "LabelDevDest", "\xF0\x9D\x84\x9E \xC3\xA9"));  // U+1D11E é
            EXPECT_EQ(ReadBytes(Ini()), Utf16Bytes(other + u"FFTaux=1.5\r\nLabelDevDest=\U0001D11E \u00E9\r\n",
                                                   order, marked));
            EXPECT_EQ(ReadProfileString("Param", "LabelDevDest", "", Ini()), "\xF0\x9D\x84\x9E \xC3\xA9");
        }
    }
}

// A UTF-16 file cut after an odd number of bytes keeps that last byte.
TEST_F(PrivateProfile, AnOddLastByteOfAUtf16FileStays)
{
    const std::string before = Utf16Bytes(u"[Param]\r\nK=1\r\n", Utf16Order::LittleEndian, false) + "X";
    WriteBytes(Ini(), before);
    ASSERT_TRUE(WriteProfileString("Param", "K", "2", Ini()));
    std::string after = before;
    after[after.size() - 7] = '2';
    EXPECT_EQ(ReadBytes(Ini()), after);
}

TEST(Utf16Text, DecodesPairsAndReplacesWhatIsBroken)
{
    // U+1D11E as the pair D834 DD1E; a lone high surrogate; a last odd byte.
    EXPECT_EQ(Utf16ToUtf8(std::string("\x34\xD8\x1E\xDD" "A\0", 6), Utf16Order::LittleEndian),
              "\xF0\x9D\x84\x9E" "A");
    EXPECT_EQ(Utf16ToUtf8(std::string("\xD8\x34\0A", 4), Utf16Order::BigEndian), "\xEF\xBF\xBD" "A");
    EXPECT_EQ(Utf16ToUtf8(std::string("A\0B", 3), Utf16Order::LittleEndian), "A\xEF\xBF\xBD");
}

// Kept, lone surrogates go back to the same code units, in either order.
TEST(Utf16Text, LoneSurrogatesKeptGoBackUnchanged)
{
    const std::string units("\x34\xD8\x1E\xDD" "A\0" "\x00\xD8" "B\0" "\x1E\xDD" "\x00\xD8" "\xE9\0", 16);
    for (const Utf16Order order : {Utf16Order::LittleEndian, Utf16Order::BigEndian}) {
        const std::string text = Utf16ToUtf8(units, order, LoneSurrogate::Keep);
        EXPECT_EQ(Utf8ToUtf16(text, order), units);
    }
    EXPECT_EQ(Utf16ToUtf8(std::string("\0\xD8", 2), Utf16Order::LittleEndian, LoneSurrogate::Keep), "\xED\xA0\x80");
}

// A value with a NUL reads up to it, so it can be written back.
TEST_F(PrivateProfile, AValueIsCutAtItsFirstNul)
{
    WriteBytes(Ini(), std::string("[Param]\nLabelDevise=Ecu\0garbage\n", 32));
    const std::string label = ReadProfileString("Param", "LabelDevise", "", Ini());
    EXPECT_EQ(label, "Ecu");
    EXPECT_TRUE(WriteProfileString("Param", "LabelDevise", label, Ini()));
}

// A file without write permission, in a folder its user may write: the write
// fails and the file keeps its bytes and its mode.  Run as an ordinary user,
// since root passes every permission bit.
TEST_F(PrivateProfile, AReadOnlyFileIsLeftAlone)
{
    const std::string before = "[Param]\nK=old\n";
    WriteBytes(Ini(), before);
    ::chmod(Ini().c_str(), 0444);
    const ChildOutcome outcome = RunInChild([&]() -> std::string {
        const std::string user = convtaux::test::BecomeOrdinaryUser(folder.path());
        if (user.empty())
            return SkipChild("cannot become an ordinary user");
        if (::access(folder.path().c_str(), W_OK) != 0)
            return "the folder is not writable as " + user;
        const auto written = WriteProfileString("Param", "K", "new", Ini());
        if (written)
            return "the write went through as " + user;
        if (std::string_view(written.error().call) != file_write_step::kCheckOldFile || written.error().code != EACCES)
            return "unexpected failure: " + written.error().Describe();
        return "";
    });
    if (outcome.skipped)
        GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.message, "");
    EXPECT_EQ(ReadBytes(Ini()), before);
    EXPECT_EQ(Mode(Ini()), 0444u);
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"Convtaux.ini"});
}

// Root saving a user's file leaves it the user's, with its mode.
TEST_F(PrivateProfile, RootKeepsTheOwnerOfAUsersFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    WriteBytes(Ini(), "[Param]\nK=old\n");
    ASSERT_EQ(::chown(Ini().c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(Ini().c_str(), 0640), 0);
    ASSERT_TRUE(WriteProfileString("Param", "K", "new", Ini()));
    EXPECT_EQ(Owner(Ini()), (std::pair<long, long>{65534, 65534}));
    EXPECT_EQ(Mode(Ini()), 0640u);
}

// A writer killed while it writes its temporary file leaves that file; the
// next write removes it, and only it: other names, a live writer's locked
// file and another user's file stay.
TEST_F(PrivateProfile, TempFilesLeftByAKilledWriterGoAtTheNextWrite)
{
    WriteBytes(Ini(), "[Param]\nK=old\n");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The file size limit's signal kills the writer in the middle.
        const rlimit size{64, 64};
        const rlimit core{0, 0};
        ::setrlimit(RLIMIT_CORE, &core);
        ::setrlimit(RLIMIT_FSIZE, &size);
        std::signal(SIGXFSZ, SIG_DFL);
        (void)WriteProfileString("Param", "K", std::string(200, 'n'), Ini());
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    ASSERT_EQ(FolderEntries(folder.path()).size(), 2u);

    std::vector<std::string> kept = {".Convtaux.ini.abc", ".Convtaux.ini.abcdef~", ".Other.ini.abcdef",
                                     "Convtaux.ini.abcdef", ".Convtaux.ini.LIVE01"};
    for (const std::string &name : kept)
        WriteBytes(folder.path() / name, "x");
    const int live = ::open((folder.path() / ".Convtaux.ini.LIVE01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    if (::geteuid() == 0) {
        WriteBytes(folder.path() / ".Convtaux.ini.Other1", "x");
        ASSERT_EQ(::chown((folder.path() / ".Convtaux.ini.Other1").c_str(), 65534, 65534), 0);
        kept.push_back(".Convtaux.ini.Other1");
    }

    ASSERT_TRUE(WriteProfileString("Param", "K", "new", Ini()));
    ::close(live);
    EXPECT_EQ(ReadBytes(Ini()), "[Param]\nK=new\n");
    kept.push_back("Convtaux.ini");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(FolderEntries(folder.path()), kept);
}

TEST(TempFileName, MatchesOnlyTheWritersOwnPattern)
{
    EXPECT_TRUE(IsTempFileName(".Convtaux.ini.a8Zk2Q", "Convtaux.ini"));
    for (const char *name : {"Convtaux.ini", ".Convtaux.ini.a8Zk2", ".Convtaux.ini.a8Zk2Q7", ".Convtaux.ini.a8Zk-Q",
                             "xConvtaux.ini.a8Zk2Q", ".Convtaux.inix.a8Zk2", ".convtaux.ini.a8Zk2Q"})
        EXPECT_FALSE(IsTempFileName(name, "Convtaux.ini")) << name;
}

TEST(FileWriteError, DescribesTheStepAndTheCause)
{
    const SystemError error{file_write_step::kCreateTempFile, EROFS};
    EXPECT_EQ(error.Describe(), "creating the temporary file: Read-only file system");
}

} // namespace
} // namespace convtaux::platform
