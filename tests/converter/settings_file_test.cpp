/*
 * Tests the settings file that keeps the converter's two currency labels and their Real48 rates
 * under [Param] in Convtaux.ini. It covers where the file lives and how LoadSettings reads rates
 * and labels, falling back to defaults. It also covers how SaveSettings rewrites the file byte for
 * byte, updating keys in place and appending missing ones while other lines, line endings and
 * Windows-1252 text stay as they were. Each test gets its own configuration folder through
 * XDG_CONFIG_HOME and has the global converter state put back afterwards. Failure cases run in a
 * child process, some as an ordinary user or under a file size limit, and check the reported step,
 * the errno and that no stray file is left.
 */
#include "converter/settings_file.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>

#include "converter/numbers/format_settings.h"
#include "platform/posix/file_write_step.h"
#include "tests/converter/scoped_separators.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace convtaux {
namespace {

namespace fs = std::filesystem;
using test::ChildOutcome;
using test::FolderEntries;
using test::ReadBytes;
using test::RunInChild;
using test::ScopedEnv;
using test::SkipChild;
using test::TempFolder;
using test::WriteBytes;

// kFranc is the default FFTaux and kZero the default DevDestTaux, the values unreadable rates fall
// back to.
const Real48 kFranc{{0x83, 0x3A, 0x58, 0xFF, 0xE7, 0x51}};  // 6.55957
const Real48 kMark{{0x81, 0x45, 0x2F, 0xA3, 0x58, 0x7A}};   // 1.95583
const Real48 kZero{};

// Each test: a configuration folder of its own (not created yet), "." as the
// decimal separator, and the module's state put back afterwards.
class SettingsFile : public ::testing::Test {
protected:
    // Members are built in declaration order, so folder_ exists before xdg_ points XDG_CONFIG_HOME
    // into it, and saved_ copies Globale() before the test can change it.
    SettingsFile()
        : xdg_("XDG_CONFIG_HOME", (folder_.path() / "config").string()), saved_(Globale())
    {
    }
    // Restores the global state first; xdg_ and folder_ are then destroyed in reverse order.
    ~SettingsFile() override { Globale() = saved_; }

    fs::path Config() const { return folder_.path() / "config"; }
    fs::path Ini() const { return Config() / "Convtaux.ini"; }
    void WriteIni(std::string_view bytes) const
    {
        fs::create_directories(Config());
        WriteBytes(Ini(), bytes);
    }
    // Start values first, then whatever the file overrides, read with the given number format.
    static ConverterState Loaded(const NumberFormat &format = test::kPointFormat)
    {
        ConverterState state;
        SetStartValues(state);
        LoadSettings(state, format);
        return state;
    }
    // Start values with a second currency set: the state the save tests write.
    static ConverterState Sample()
    {
        ConverterState state;
        SetStartValues(state);
        state.LabelDevDest = "Mark ALLEMAND";
        state.DevDestTaux = kMark;
        return state;
    }

    TempFolder folder_;

private:
    ScopedEnv xdg_;
    ConverterState saved_;
};

TEST_F(SettingsFile, StartWithoutAFileGivesTheDefaultsAndWritesNothing)
{
    // Without a file the state is the start values, and loading must not create the configuration
    // folder.
    InitGlobale(test::kPointFormat);
    EXPECT_EQ(Globale().LabelDevise, "Francs FRANCAIS");
    EXPECT_EQ(Globale().LabelDevDest, "DEVISE Destination");
    EXPECT_EQ(Globale().FFTaux, kFranc);
    EXPECT_EQ(Globale().DevDestTaux, kZero);
    EXPECT_EQ(Globale().Modified, 0);
    EXPECT_EQ(Globale().DeviseTyped, 0);
    EXPECT_FALSE(fs::exists(Config()));
}

TEST_F(SettingsFile, LivesInTheUsersConfigurationFolder)
{
    EXPECT_EQ(SettingsFilePath(), folder_.path() / "config" / "Convtaux.ini");
    // HOME is fixed so the fallback path is known; an unset, empty or relative XDG_CONFIG_HOME is
    // ignored in favour of HOME/.config.
    ScopedEnv home("HOME", folder_.path().string());
    for (const std::optional<std::string> &xdg :
         {std::optional<std::string>{}, std::optional<std::string>{""}, std::optional<std::string>{"relative/cfg"}}) {
        ScopedEnv unset("XDG_CONFIG_HOME", xdg);
        EXPECT_EQ(SettingsFilePath(), folder_.path() / ".config" / "Convtaux.ini");
    }
}

struct RateCase {
    const char *line;
    Real48 fftaux;
    Real48 devDestTaux;
};

TEST_F(SettingsFile, RatesThatDoNotReadFallBackToTheirDefault)
{
    // Each line stands alone in [Param], so the other rate stays at its default. Quotes and
    // surrounding spaces are read through, and a comma reads as the decimal separator. A grouped
    // or doubly pointed number is refused, and values past the Real48 range in either sign fall
    // back just like text that is no number.
    const RateCase cases[] = {
        {"FFTaux=1.95583000000079", kMark, kZero},
        {"FFTaux= \"1.95583\" ", kMark, kZero},
        {"FFTaux=abc", kFranc, kZero},
        {"FFTaux=", kFranc, kZero},
        {"FFTaux=1,95583", kMark, kZero},       // another locale's separator
        {"FFTaux=1,955.83", kFranc, kZero},     // grouping: not a rate
        {"FFTaux=1.95.583", kFranc, kZero},
        {"FFTaux=1E39", kFranc, kZero},         // beyond six bytes
        {"FFTaux=1E5000", kFranc, kZero},       // beyond the extended range
        {"DevDestTaux=1.95583", kFranc, kMark},
        {"DevDestTaux=Mark", kFranc, kZero},
        {"DevDestTaux=-1.8E38", kFranc, kZero},
    };
    // WriteIni rewrites the file for each case, so no case sees another's line.
    for (const RateCase &c : cases) {
        WriteIni(std::string("[Param]\n") + c.line + "\n");
        const ConverterState state = Loaded();
        EXPECT_EQ(state.FFTaux, c.fftaux) << c.line;
        EXPECT_EQ(state.DevDestTaux, c.devDestTaux) << c.line;
    }
}

// A rate saved under one locale reads back under the other, with its label.
TEST_F(SettingsFile, RatesReadUnderEitherDecimalSeparator)
{
    const Real48 two5{{0x82, 0, 0, 0, 0, 0x20}};  // 2.5 = 1.25 * 2^1
    for (const char decimal : {'.', ','}) {
        // The grouping separator is the other character, yet the rate in either form reads as 2.5.
        const NumberFormat user{decimal, decimal == '.' ? ',' : '.'};
        for (const char *rate : {"2,5", "2.5"}) {
            // DevDestTaux uses the separator the user format does not, so both rates test the
            // cross reading.
            WriteIni(std::string("[Param]\nLabelDevise=Ecu fr\nFFTaux=") + rate + "\nLabelDevDest=Mark ALLEMAND\n"
                     "DevDestTaux=" + (decimal == '.' ? "1,95583000000079" : "1.95583000000079") + "\n");
            const ConverterState state = Loaded(user);
            EXPECT_EQ(state.LabelDevise, "Ecu fr") << rate << " under " << decimal;
            EXPECT_EQ(state.FFTaux, two5) << rate << " under " << decimal;
            EXPECT_EQ(state.LabelDevDest, "Mark ALLEMAND");
            EXPECT_EQ(state.DevDestTaux, kMark);
        }
    }
}

// A rate that still does not read never leaves the file's label beside the
// default rate: the currency is the default one, label and rate, and the
// file is not touched.
TEST_F(SettingsFile, AnUnreadableRateTakesItsLabelWithIt)
{
    // Both rates are unreadable, since 2,5,0 is no number and 1E39 exceeds the Real48 range, so
    // each label returns to its default with its rate.
    const std::string file = "[Param]\nLabelDevise=Ecu fr\nFFTaux=2,5,0\n"
                             "LabelDevDest=Mark ALLEMAND\nDevDestTaux=1E39\n";
    WriteIni(file);
    const ConverterState state = Loaded();
    EXPECT_EQ(state.LabelDevise, "Francs FRANCAIS");
    EXPECT_EQ(state.FFTaux, kFranc);
    EXPECT_EQ(state.LabelDevDest, "DEVISE Destination");
    EXPECT_EQ(state.DevDestTaux, kZero);
    // Loading only reads: the same bytes, and nothing created beside the file.
    EXPECT_EQ(ReadBytes(Ini()), file);
    EXPECT_EQ(FolderEntries(Config()), std::vector<std::string>{"Convtaux.ini"});

    // A missing rate is no unreadable one: the label stays with the default rate.
    WriteIni("[Param]\nLabelDevise=Ecu fr\n");
    EXPECT_EQ(Loaded().LabelDevise, "Ecu fr");
}

// A label with a NUL reads up to it and saves again.
TEST_F(SettingsFile, ALabelWithANulCanBeSaved)
{
    // The explicit length 38 keeps the embedded NUL and what follows; the plain C-string
    // constructor would stop at the NUL.
    WriteIni(std::string("[Param]\nLabelDevise=Ecu\0junk\nFFTaux=2\n", 38));
    const ConverterState state = Loaded();
    EXPECT_EQ(state.LabelDevise, "Ecu");
    // The save rewrites LabelDevise without the part after the NUL, keeps FFTaux in place and
    // appends the two missing keys.
    EXPECT_TRUE(SaveSettings(state, test::kPointFormat));
    EXPECT_EQ(ReadBytes(Ini()), "[Param]\nLabelDevise=Ecu\nFFTaux=2\nLabelDevDest=DEVISE Destination\nDevDestTaux=0\n");
}

TEST_F(SettingsFile, LabelsKeep255Characters)
{
    const std::string e = "\xC3\xA9";  // é
    std::string accents1100;
    std::string accents255;
    for (int i = 0; i < 1100; ++i)
        accents1100 += e;
    for (int i = 0; i < 255; ++i)
        accents255 += e;
    // The labels are 300 one-byte and 1100 two-byte characters, and the cut comes at 255
    // characters rather than bytes, so the accented label keeps 510 bytes.
    WriteIni("[Param]\nLabelDevise=" + std::string(300, 'F') + "\nLabelDevDest=" + accents1100 + "\n");
    const ConverterState state = Loaded();
    EXPECT_EQ(state.LabelDevise, std::string(255, 'F'));
    EXPECT_EQ(state.LabelDevDest, accents255);
    // A label under the limit passes CutLabel unchanged.
    EXPECT_EQ(CutLabel("Mark ALLEMAND"), "Mark ALLEMAND");
}

TEST_F(SettingsFile, AFileFromTheOldPlatformKeepsItsAccents)
{
    // CRLF lines and lone Windows-1252 bytes, which are not valid UTF-8, come back as UTF-8
    // labels.
    WriteIni("[Param]\r\nLabelDevise=Fran\xE7" "ais\r\nLabelDevDest=Schilling \xD6sterreich\r\n"
             "FFTaux=6.55957\r\nDevDestTaux=13.7603\r\n");
    const ConverterState state = Loaded();
    EXPECT_EQ(state.LabelDevise, "Fran\xC3\xA7" "ais");
    EXPECT_EQ(state.LabelDevDest, "Schilling \xC3\x96sterreich");
    EXPECT_EQ(state.FFTaux, kFranc);
}

TEST_F(SettingsFile, SaveWritesTheFourKeysAndReadsBackTheSameBytes)
{
    ASSERT_TRUE(SaveSettings(Sample(), test::kPointFormat));
    // Without a file the four keys go out in this order, rates in general text, so 6.55957 appears
    // as the Real48 value's 15-digit form.
    const std::string expected = "[Param]\n"
                                 "LabelDevise=Francs FRANCAIS\n"
                                 "LabelDevDest=Mark ALLEMAND\n"
                                 "FFTaux=6.55956999999762\n"
                                 "DevDestTaux=1.95583000000079\n";
    EXPECT_EQ(ReadBytes(Ini()), expected);

    const ConverterState state = Loaded();
    EXPECT_EQ(state.LabelDevise, "Francs FRANCAIS");
    EXPECT_EQ(state.LabelDevDest, "Mark ALLEMAND");
    EXPECT_EQ(state.FFTaux, kFranc);
    EXPECT_EQ(state.DevDestTaux, kMark);

    // Saving what was loaded gives the same bytes, so the text round-trips through Real48 without
    // drift.
    ASSERT_TRUE(SaveSettings(state, test::kPointFormat));
    EXPECT_EQ(ReadBytes(Ini()), expected);

    struct stat info {};
    ASSERT_EQ(::stat(Config().c_str(), &info), 0);
    // The created folder is private to its owner, and no temporary file is left beside the result.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(FolderEntries(Config()), std::vector<std::string>{"Convtaux.ini"});
}

TEST_F(SettingsFile, SaveKeepsWhatElseTheFileHolds)
{
    // FFTaux is replaced in place, Extra stays, and the missing keys are appended after the last
    // [Param] line, before the blank line, with CRLF like the rest.
    WriteIni("; edited by hand\r\n[Param]\r\nFFTaux=1\r\nExtra=kept\r\n\r\n[Other]\r\nX=1\r\n");
    ConverterState state = Sample();
    state.DevDestTaux = kZero;
    ASSERT_TRUE(SaveSettings(state, test::kPointFormat));
    EXPECT_EQ(ReadBytes(Ini()), "; edited by hand\r\n[Param]\r\nFFTaux=6.55956999999762\r\nExtra=kept\r\n"
                                "LabelDevise=Francs FRANCAIS\r\nLabelDevDest=Mark ALLEMAND\r\n"
                                "DevDestTaux=0\r\n\r\n[Other]\r\nX=1\r\n");
}

// Convtaux.ini with a second name elsewhere (a hard link): the save reaches
// both, so the other name does not keep the old rate.
TEST_F(SettingsFile, ASaveReachesEveryHardLinkOfTheFile)
{
    WriteIni("[Param]\nFFTaux=1\n");
    const fs::path other = folder_.path() / "Convtaux-copie.ini";
    // A second name for the same file; fs::equivalent below checks that the save leaves both names
    // on one file.
    fs::create_hard_link(Ini(), other);
    ASSERT_TRUE(SaveSettings(Sample(), test::kPointFormat));
    EXPECT_EQ(ReadBytes(other), ReadBytes(Ini()));
    EXPECT_NE(ReadBytes(other).find("FFTaux=6.55956999999762\n"), std::string::npos);
    EXPECT_TRUE(fs::equivalent(Ini(), other));
}

TEST_F(SettingsFile, ACommaLocaleReadsAndWritesCommas)
{
    const NumberFormat comma{',', '.'};
    WriteIni("[Param]\nDevDestTaux=1,95583\n");
    // With no FFTaux in the file, the default rate read under the comma format must still give
    // kFranc.
    ConverterState state = Loaded(comma);
    EXPECT_EQ(state.FFTaux, kFranc);  // default text "6,55957"
    EXPECT_EQ(state.DevDestTaux, kMark);

    WriteIni("[Param]\nFFTaux=6,55957\nDevDestTaux=1.95583\n");
    state = Loaded(comma);
    EXPECT_EQ(state.FFTaux, kFranc);
    EXPECT_EQ(state.DevDestTaux, kMark);  // "." reads under "," too

    // The existing keys keep their place and take comma text; the labels, absent before, are
    // appended.
    ASSERT_TRUE(SaveSettings(Sample(), comma));
    EXPECT_EQ(ReadBytes(Ini()), "[Param]\nFFTaux=6,55956999999762\nDevDestTaux=1,95583000000079\n"
                                "LabelDevise=Francs FRANCAIS\nLabelDevDest=Mark ALLEMAND\n");
}

// A folder that refuses writes even to root: the message names the file, the
// old file is whole and nothing is left beside it.
TEST_F(SettingsFile, AFailedSaveReturnsItsErrorAndLeavesTheOldFile)
{
    const std::string before = "[Param]\nLabelDevise=Lire ITALIE\n";
    WriteIni(before);
    // Privilege and folder changes happen in the child. The lambda returns an empty string on
    // success, a message on failure, or a SkipChild result.
    const ChildOutcome outcome = RunInChild([&]() -> std::string {
        const std::string means = test::MakeFolderUnwritable(Config());
        if (means.empty())
            return SkipChild("neither a private mount namespace nor another user is available");
        // With plain permission bits the owner's writable file is written in place, which the next
        // test expects, so this case needs a stronger lock.
        if (means == "permission bits")
            return SkipChild("a 0555 folder of one's own with a file one may write is written in place");
        const auto saved = SaveSettings(Sample(), test::kPointFormat);
        if (saved)
            return "the save went through (" + means + ")";
        // The save must fail, and its error must carry the errno of the failing step.
        return saved.error().code != 0 ? "" : "no errno: " + saved.error().Describe();
    });
    if (outcome.skipped)
        GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.message, "");
    // Checked in the parent after the child ends: the old contents stay whole and no temporary
    // file remains.
    EXPECT_EQ(ReadBytes(Ini()), before);
    EXPECT_EQ(FolderEntries(Config()), std::vector<std::string>{"Convtaux.ini"});
}

// The user's own writable file in a configuration folder they may not write
// (0555): the save writes the file in place, and keeps what else it holds.
TEST_F(SettingsFile, AWritableFileInAReadOnlyFolderIsSaved)
{
    WriteIni("[Autre]\r\nTitre=M\xE9" "daille\r\n[Param]\r\nLabelDevise=Lire ITALIE\r\n");
    const ChildOutcome outcome = RunInChild([&]() -> std::string {
        const std::string user = test::BecomeOrdinaryUser(folder_.path());
        // Skips unless the folder is truly unwritable for the user now running, since root passes
        // the 0555 bits.
        if (user.empty() || ::chmod(Config().c_str(), 0555) != 0 || ::access(Config().c_str(), W_OK) == 0)
            return SkipChild("cannot become an ordinary user in a 0555 folder");
        if (const auto saved = SaveSettings(Sample(), test::kPointFormat); !saved)
            return "the save failed as " + user + ": " + saved.error().Describe();
        return "";
    });
    ::chmod(Config().c_str(), 0700);
    if (outcome.skipped)
        GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.message, "");
    // LabelDevise is replaced in place and the other three keys are appended, while [Autre] keeps
    // its Windows-1252 byte and the file its CRLF endings.
    EXPECT_EQ(ReadBytes(Ini()), "[Autre]\r\nTitre=M\xE9" "daille\r\n[Param]\r\nLabelDevise=Francs FRANCAIS\r\n"
                                "LabelDevDest=Mark ALLEMAND\r\nFFTaux=6.55956999999762\r\n"
                                "DevDestTaux=1.95583000000079\r\n");
    EXPECT_EQ(FolderEntries(Config()), std::vector<std::string>{"Convtaux.ini"});
}

// A settings file in Windows-1252 shared with another program: the save
// writes the label in Windows-1252 and leaves the other section's bytes.
TEST_F(SettingsFile, AWindows1252FileStaysWindows1252)
{
    // Both sections hold Windows-1252 bytes.
    WriteIni("[Autre]\r\nTitre=M\xE9" "daille\r\n[Param]\r\nLabelDevise=Fran\xE7" "ais\r\n");
    ConverterState state = Loaded();
    EXPECT_EQ(state.LabelDevise, "Fran\xC3\xA7" "ais");
    state.LabelDevDest = "Schilling \xC3\x96sterreich";
    ASSERT_TRUE(SaveSettings(state, test::kPointFormat));
    // The new label's UTF-8 Ö is written as its single Windows-1252 byte, and loading turns it
    // back into UTF-8.
    EXPECT_EQ(ReadBytes(Ini()), "[Autre]\r\nTitre=M\xE9" "daille\r\n[Param]\r\nLabelDevise=Fran\xE7" "ais\r\n"
                                "LabelDevDest=Schilling \xD6sterreich\r\nFFTaux=6.55956999999762\r\n"
                                "DevDestTaux=0\r\n");
    EXPECT_EQ(Loaded().LabelDevDest, "Schilling \xC3\x96sterreich");
}

// A read-only settings file in a folder its user may write: "Yes" must not
// replace it.  As an ordinary user, since root passes every permission bit.
TEST_F(SettingsFile, AReadOnlyFileIsNotReplaced)
{
    const std::string before = "[Param]\nLabelDevise=Lire ITALIE\n";
    WriteIni(before);
    ::chmod(Ini().c_str(), 0444);
    const ChildOutcome outcome = RunInChild([&]() -> std::string {
        const std::string user = test::BecomeOrdinaryUser(folder_.path());
        if (user.empty())
            return SkipChild("cannot become an ordinary user");
        const auto saved = SaveSettings(Sample(), test::kPointFormat);
        if (saved)
            return "the save went through as " + user;
        // The file's own permission stops the save before a temporary file is made.
        return std::string_view(saved.error().call) == platform::file_write_step::kCheckOldFile
                       && saved.error().code == EACCES
                   ? ""
                   : "error: " + saved.error().Describe();
    });
    if (outcome.skipped)
        GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.message, "");
    EXPECT_EQ(ReadBytes(Ini()), before);
    struct stat info {};
    ASSERT_EQ(::stat(Ini().c_str(), &info), 0);
    // The file keeps both its contents and its 0444 mode.
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    EXPECT_EQ(FolderEntries(Config()), std::vector<std::string>{"Convtaux.ini"});
}

TEST_F(SettingsFile, AFolderThatCannotBeCreatedFailsTheSave)
{
    // Set before the child starts: the configuration folder lies two levels below a folder that
    // will refuse writes.
    ScopedEnv xdg("XDG_CONFIG_HOME", (folder_.path() / "locked" / "config").string());
    fs::create_directory(folder_.path() / "locked");
    const ChildOutcome outcome = RunInChild([&]() -> std::string {
        if (test::MakeFolderUnwritable(folder_.path() / "locked").empty())
            return SkipChild("neither a private mount namespace nor another user is available");
        const auto saved = SaveSettings(Sample(), test::kPointFormat);
        if (saved)
            return "the save went through";
        // The folder's creation is the step that failed.
        return std::string_view(saved.error().call) == "mkdir" && saved.error().code != 0
                   ? ""
                   : "error: " + saved.error().Describe();
    });
    if (outcome.skipped)
        GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.message, "");
    // Nothing may be created under the locked folder, not even part of the path.
    EXPECT_TRUE(FolderEntries(folder_.path() / "locked").empty());
}

// The file size limit stops the second key: the first stays written.
TEST_F(SettingsFile, KeysWrittenBeforeAFailureStayWritten)
{
    // Created in the parent, so the child only has the file itself to write.
    fs::create_directories(Config());
    const ChildOutcome outcome = RunInChild([&]() -> std::string {
        // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // At 100 bytes, [Param] and LabelDevise fit in 36, but the LabelDevDest line with its 255
        // characters takes 269.
        const rlimit limit{100, 100};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return "setrlimit failed";
        ConverterState state = Sample();
        state.LabelDevDest = std::string(255, 'D');
        const auto saved = SaveSettings(state, test::kPointFormat);
        if (saved)
            return "the save went through";
        // The file size limit stops the temporary file's write.
        return std::string_view(saved.error().call) == platform::file_write_step::kWriteTempFile
                       && saved.error().code == EFBIG
                   ? ""
                   : "error: " + saved.error().Describe();
    });
    // No skip here: a failed setrlimit counts as a failure.
    EXPECT_EQ(outcome.message, "");
    // Only the section header and the first key reach the file, and no temporary file is left.
    EXPECT_EQ(ReadBytes(Ini()), "[Param]\nLabelDevise=Francs FRANCAIS\n");
    EXPECT_EQ(FolderEntries(Config()), std::vector<std::string>{"Convtaux.ini"});
}

} // namespace
} // namespace convtaux
