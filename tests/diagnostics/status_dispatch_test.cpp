/*
 * Checks how FSetError stores a failure in a TPError and decides where to report it: nowhere, to
 * the log file named after ExeName, or through the installed ErrorReportLink. FakeLink stands in
 * for the link, scripted by a LinkState, and counts how often it is asked whether it is linked and
 * how often it sends. ScopedLink installs it for one test and puts the previous link back. Each
 * DecisionRow gives the record's switches, the code and the link state, with the expected file
 * records, sends and whether the link was consulted. Further tests cover the text's cut, the
 * fallback log name, record offsets, a throwing message handler and the message hook switch.
 */
#include <convtaux/status_dispatch.h>

#include <convtaux/error_report_link.h>
#include <convtaux/status_routines.h>
#include <convtaux/message_handler.h>
#include "tests/support/scoped_temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace convtaux {
namespace {

namespace fs = std::filesystem;

enum class LinkState { Absent, Unlinked, Linked, LinkedNoSlot, LinkedSendFails, LinkedThrows };

// Answers as its LinkState says: only Unlinked reports no link, LinkedThrows throws from
// GetBuffer, LinkedNoSlot hands out no buffer and LinkedSendFails fails Send; in every other state
// the 720-byte slot receives the record and Send succeeds.
class FakeLink : public ErrorReportLink {
public:
    explicit FakeLink(LinkState state) : state_(state) {}
    bool IsLinked() const override
    {
        ++isLinkedCalls;
        return state_ != LinkState::Unlinked;
    }
    void *GetBuffer() override
    {
        if (state_ == LinkState::LinkedThrows)
            throw std::runtime_error("link broken");
        return state_ == LinkState::LinkedNoSlot ? nullptr : slot.data();
    }
    bool Send() override
    {
        ++sends;
        return state_ != LinkState::LinkedSendFails;
    }
    void InstallMessageHook() override {}

    // Mutable so the const IsLinked can count; a row's linkConsulted is checked against this being
    // non-zero.
    mutable int isLinkedCalls = 0;
    int sends = 0;
    std::array<unsigned char, 720> slot{};

private:
    LinkState state_;
};

// Installs a link for the test and puts the previous one back.
class ScopedLink {
public:
    // The previous link is read before the new one is set, so the destructor restores whatever was
    // current, null included.
    explicit ScopedLink(ErrorReportLink *link) : previous_(CurrentErrorReportLink())
    {
        SetCurrentErrorReportLink(link);
    }
    ~ScopedLink() { SetCurrentErrorReportLink(previous_); }

private:
    ErrorReportLink *previous_;
};

std::vector<unsigned char> ReadFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TPError RecordNamed(const std::string &exeName)
{
    TPError rec{};
    rec.Enabled = 1;
    rec.Err2File = 1;
    rec.ExeName.Assign(exeName);
    rec.ModuleName.Assign("U_TaskL");
    return rec;
}

// One row of the decision table: fileRecords is the number of 720-byte records expected in the
// log, sends the number of Send calls, and linkConsulted whether IsLinked was called at all.
struct DecisionRow {
    const char *label;
    std::uint8_t enabled;
    std::uint8_t traceAll;
    std::uint8_t err2File;
    std::uint8_t code;
    LinkState link;
    int fileRecords;
    int sends;
    bool linkConsulted;
};

class FSetErrorDecision : public ::testing::TestWithParam<DecisionRow> {};

TEST_P(FSetErrorDecision, StoresReportsAndCutsBack)
{
    const DecisionRow &row = GetParam();
    testing::ScopedTempFolder dir;
    int messages = 0;
    platform::ScopedMessageHandler handler([&](const platform::MessageRequest &) {
        ++messages;
        return platform::MessageAnswer::Ok;
    });
    FakeLink link(row.link);
    // Absent installs no link at all, unlike Unlinked, whose link exists but reports itself as not
    // linked.
    ScopedLink scoped(row.link == LinkState::Absent ? nullptr : &link);

    TPError rec = RecordNamed("diagtest");
    rec.Enabled = row.enabled;
    rec.TraceAll = row.traceAll;
    rec.Err2File = row.err2File;
    rec.CallPath.Assign("\\Outer");
    // Pushing "Inner" gives the level passed to FSetError; after the call the path is expected
    // back at "\Outer", while a reported record carries "\Outer\Inner".
    const std::uint8_t level = FPushProc(rec, "Inner");

    TPError *result = FSetError(level, rec, row.code, "texte", 42);

    EXPECT_EQ(result, &rec);
    EXPECT_EQ(rec.Code, row.code);
    EXPECT_EQ(rec.SubCode, 42);
    EXPECT_EQ(rec.ErrText.View(), "texte");
    EXPECT_EQ(rec.CallPath.View(), "\\Outer");
    // No row, not even one whose link fails, may ask the message handler anything.
    EXPECT_EQ(messages, 0);

    const fs::path log = dir.path() / "diagtest.LOG";
    const auto size = fs::exists(log) ? fs::file_size(log) : 0;
    EXPECT_EQ(size, 720u * row.fileRecords);
    EXPECT_EQ(link.sends, row.sends);
    EXPECT_EQ(link.isLinkedCalls > 0, row.linkConsulted);

    // A reported record carries the reporting routine's name.
    if (row.fileRecords == 1) {
        const auto bytes = ReadFile(log);
        // Byte 315 of a record holds the call path's length and its characters start at byte 316.
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(&bytes[316]), bytes[315]), "\\Outer\\Inner");
    }
    if (row.sends == 1 && row.link == LinkState::Linked) {
        // The code sits at byte 3 of the slot, as it does in a file record.
        EXPECT_EQ(link.slot[3], row.code);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(&link.slot[316]), link.slot[315]),
                  "\\Outer\\Inner");
    }
}

// Read together, the rows expect nothing when Enabled is 0, or when the code is 0 and TraceAll's
// low bit is off (2 writes nothing, 3 writes); Err2File 1 writes the file without asking the link;
// any other Err2File value asks the link and sends when linked, falling back to the file when no
// link is installed, it is unlinked, it has no slot, its send fails or it throws.
INSTANTIATE_TEST_SUITE_P(
    Rows, FSetErrorDecision,
    ::testing::Values(
        DecisionRow{"DisabledFailure", 0, 0, 1, 3, LinkState::Absent, 0, 0, false},
        DecisionRow{"DisabledTraceAllLinked", 0, 1, 0, 3, LinkState::Linked, 0, 0, false},
        DecisionRow{"SuccessWithoutTrace", 1, 0, 1, 0, LinkState::Absent, 0, 0, false},
        DecisionRow{"SuccessWithoutTraceLinked", 1, 0, 0, 0, LinkState::Linked, 0, 0, false},
        DecisionRow{"SuccessTraced", 1, 1, 1, 0, LinkState::Absent, 1, 0, false},
        DecisionRow{"TraceAllLowBitOff", 1, 2, 1, 0, LinkState::Absent, 0, 0, false},
        DecisionRow{"TraceAllLowBitOn", 1, 3, 1, 0, LinkState::Absent, 1, 0, false},
        DecisionRow{"EnabledAnyNonZero", 5, 0, 1, 3, LinkState::Absent, 1, 0, false},
        DecisionRow{"ToFileLinkNeverConsulted", 1, 0, 1, 3, LinkState::Linked, 1, 0, false},
        DecisionRow{"ToLinkAbsent", 1, 0, 0, 3, LinkState::Absent, 1, 0, false},
        DecisionRow{"ToLinkUnlinked", 1, 0, 0, 3, LinkState::Unlinked, 1, 0, true},
        DecisionRow{"ToLinkLinked", 1, 0, 0, 3, LinkState::Linked, 0, 1, true},
        DecisionRow{"ToLinkOtherValue", 1, 0, 2, 8, LinkState::Linked, 0, 1, true},
        DecisionRow{"ToLinkNoFreeSlot", 1, 0, 0, 3, LinkState::LinkedNoSlot, 1, 0, true},
        DecisionRow{"ToLinkSendFails", 1, 0, 0, 3, LinkState::LinkedSendFails, 1, 1, true},
        DecisionRow{"ToLinkThrows", 1, 0, 0, 3, LinkState::LinkedThrows, 1, 0, true},
        DecisionRow{"SuccessTracedToLink", 1, 1, 0, 0, LinkState::Linked, 0, 1, true}),
    [](const auto &testInfo) { return std::string(testInfo.param.label); });

TEST(FSetError, TextIsCutTo100AndStaleBytesStay)
{
    TPError rec{}; // Enabled 0: nothing is written anywhere
    const std::string sixty = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX";
    FSetError(0, rec, 3, sixty, 1);
    FSetError(0, rec, 3, "ZZZZZZZZZZ", 1);
    // The shorter text sets the length to 10 but leaves the earlier characters 10 to 59 in place
    // behind it.
    EXPECT_EQ(rec.ErrText.View(), "ZZZZZZZZZZ");
    EXPECT_EQ(std::string(rec.ErrText.chars + 10, 50), sixty.substr(10));

    // 150 characters are cut to the field's 100.
    FSetError(0, rec, 2, std::string(150, 'e'), 0);
    EXPECT_EQ(rec.ErrText.View(), std::string(100, 'e'));
}

TEST(FSetError, EmptyExeNameWritesUnknowLog)
{
    testing::ScopedTempFolder dir;
    TPError rec = RecordNamed("");
    // With an empty ExeName the log is named "Unknow.LOG".
    FSetError(0, rec, 3, "", 1);
    EXPECT_EQ(fs::file_size(dir.path() / "Unknow.LOG"), 720u);
}

TEST(FSetError, TwoReportsAreTwoConsecutiveRecordsInOrder)
{
    testing::ScopedTempFolder dir;
    TPError rec = RecordNamed("convtaux");
    FSetError(0, rec, 3, "premier", 1);
    FSetError(0, rec, 8, "second", 2);
    const auto bytes = ReadFile(dir.path() / "convtaux.LOG");
    ASSERT_EQ(bytes.size(), 1440u);
    // Offsets in each 720-byte record: code at 3, sub-code at 4, text length at 618 and text from
    // 619; the second report starts at byte 720.
    EXPECT_EQ(bytes[3], 3);
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&bytes[619]), bytes[618]), "premier");
    EXPECT_EQ(bytes[720 + 3], 8);
    EXPECT_EQ(bytes[720 + 4], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&bytes[720 + 619]), bytes[720 + 618]), "second");
}

TEST(FSetError, NoExceptionLeavesWhenTheMessageHandlerThrows)
{
    testing::ScopedTempFolder dir;
    fs::create_directory(dir.path() / "blocked.LOG"); // cannot be opened as a file
    platform::ScopedMessageHandler handler([](const platform::MessageRequest &) -> platform::MessageAnswer {
        throw std::runtime_error("handler broke");
    });
    TPError rec = RecordNamed("blocked");
    rec.CallPath.Assign("\\A");
    const std::uint8_t level = FPushProc(rec, "B");
    // With the log unwritable and the handler throwing, FSetError lets nothing escape, and it
    // still cuts the call path back and stores the code.
    EXPECT_NO_THROW(FSetError(level, rec, 3, "", 1));
    EXPECT_EQ(rec.CallPath.View(), "\\A");
    EXPECT_EQ(rec.Code, 3);
}

TEST(PSetMsgHook, InstallsOnlyWhenTheSwitchIsOn)
{
    // Linked like FakeLink, but it counts calls to InstallMessageHook.
    struct HookLink : FakeLink {
        HookLink() : FakeLink(LinkState::Linked) {}
        void InstallMessageHook() override { ++installs; }
        int installs = 0;
    } link;
    ScopedLink scoped(&link);
    // VGMsgHook is global, so its value is kept here and restored at the end for the tests that
    // follow.
    const bool previous = VGMsgHook;

    // With the switch off PSetMsgHook installs nothing; with it on it calls the current link's
    // InstallMessageHook exactly once.
    VGMsgHook = false;
    PSetMsgHook();
    EXPECT_EQ(link.installs, 0);
    VGMsgHook = true;
    PSetMsgHook();
    EXPECT_EQ(link.installs, 1);

    VGMsgHook = previous;
}

} // namespace
} // namespace convtaux
