#include "messaging/link/record_collector.h"

#include "diagnostics/log_file.h"
#include "diagnostics/log_reader.h"
#include <convtaux/status_record_codec.h>
#include <convtaux/status_routines.h>
#include "diagnostics/task_list.h"
#include "messaging/slot_buffer/buffer_module.h"
#include "messaging/link/error_msg.h"
#include "messaging/link/fmap_registry.h"
#include "messaging/slot_buffer/global_mem_codec.h"
#include "messaging/link/link_module.h"
#include <convtaux/message_handler.h>
#include "platform/posix/shared_memory.h"
#include "tests/messaging/fake_map_server.h"
#include "tests/messaging/gest_msg_test_peer.h"
#include "tests/platform/scoped_runtime_dir.h"
#include "tests/support/scoped_temp_folder.h"
#include "tests/support/opened_queue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace convtaux {
namespace {

TEST(FMapRegistry, HandsOutSmallHandlesAndGivesNamesAndSizesBack)
{
    FMapRegistry registry;
    EXPECT_EQ(registry.FNewFMapHandle("a", 10), 1);
    EXPECT_EQ(registry.FNewFMapHandle("b", 20), 2);
    EXPECT_EQ(registry.FNewFMapHandle("a", 30), 1);   // the same block: its size stays
    EXPECT_EQ(registry.FReadFMapName(1), "a");
    EXPECT_EQ(registry.FReadFMapSize(1), 10);
    EXPECT_EQ(registry.FReadFMapName(2), "b");
    for (int unknown : {0, -5, 3, 70000}) {
        EXPECT_EQ(registry.FReadFMapName(unknown), "");
        EXPECT_EQ(registry.FReadFMapSize(unknown), 0);
    }

    EXPECT_EQ(registry.Invoke("FReadFMapName", {2}).toString(), "b");
    EXPECT_THROW(registry.Invoke("FReadFMapName", {}), platform::AutomationError);
    EXPECT_THROW(registry.Invoke("Other", {1}), platform::AutomationError);
}

// Every size a block can have is kept (79 records of 720 bytes make a
// block of 65,699 bytes); 0 and less name no block.
TEST(FMapRegistry, AcceptsEverySizeFromOneToTheLargestInt)
{
    FMapRegistry registry;
    for (int size : {0, -1, -2147483647 - 1})
        EXPECT_EQ(registry.FNewFMapHandle("bad", size), 0) << size;
    EXPECT_EQ(registry.FReadFMapName(1), "");   // nothing was registered
    const int sizes[] = {1, 65535, 65536, 65699, 1 << 30, 2147483647};
    for (int i = 0; i < 6; ++i) {
        const QString name = "size" + QString::number(i);
        ASSERT_EQ(registry.FNewFMapHandle(name, sizes[i]), i + 1) << sizes[i];
        EXPECT_EQ(registry.FReadFMapName(i + 1), name);
        EXPECT_EQ(registry.FReadFMapSize(i + 1), sizes[i]);
    }
    EXPECT_EQ(registry.FNewFMapHandle("size0", 0), 0);   // refused even for a known name
}

// What a hostile caller can make the registry keep: 4,096 names of at most
// 255 Latin-1 characters.  Known names still get their handle back.
TEST(FMapRegistry, KeepsAtMost4096NamesOfAtMost255Characters)
{
    FMapRegistry registry;
    EXPECT_EQ(registry.FNewFMapHandle(QString(256, 'x'), 1), 0);
    EXPECT_EQ(registry.FNewFMapHandle(QString::fromUtf8("MSG_SERV.EXE\u20ac"), 1), 0);   // outside Latin-1
    EXPECT_EQ(registry.FNewFMapHandle(QString(255, QChar(0xE9)), 1), 1);   // 255 bytes in Latin-1
    EXPECT_EQ(registry.FReadFMapName(1), QString(255, QChar(0xE9)));
    for (int i = 2; i <= 4096; ++i)
        ASSERT_EQ(registry.FNewFMapHandle(QString::number(i), i), i);
    EXPECT_EQ(registry.FNewFMapHandle("one more", 1), 0);
    EXPECT_EQ(registry.FReadFMapName(4097), "");
    EXPECT_EQ(registry.FNewFMapHandle("7", 8), 7);
}

class RecordCollectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitSharedBufferModule();
        previousTasks_ = VGLinkTask;
        VGLinkTask = &noTasks_;
        receiver_.PInitMsg(0, 0, 1, 1, 4, "collector" + std::to_string(::getpid()));
        ASSERT_NE(receiver_.PtView_(), nullptr);
        emitter_.PInitMsg(0, 0, 1, 0, 100, "U_ERROR");
        platform::ThreadMessage link{kLinkMessage, (static_cast<std::uint32_t>(receiver_.Handle_()) << 16) | 2,
                                     platform::CurrentThreadId()};
        bool handled = false;
        emitter_.PMsgHandler(link, handled);
        ASSERT_TRUE(emitter_.Linked_());
        out_ = std::tmpfile();
    }
    void TearDown() override
    {
        std::fclose(out_);
        platform::RemoveSharedMemory(receiver_.MapName());
        VGLinkTask = previousTasks_;
    }

    // Sends a record and returns the item message the receiver would get.
    platform::ThreadMessage SendRecord(const char *text)
    {
        TPError rec{};
        PInitModuleErr(rec, "", "U_TEST");
        rec.ErrText.Assign(text);
        rec.Code = 10;
        rec.SubCode = 8;
        std::uint8_t *slot = emitter_.FGetBuffer();
        EXPECT_NE(slot, nullptr);
        const StatusRecordBytes bytes = EncodeStatusRecord(rec);
        std::memcpy(slot, bytes.data(), bytes.size());
        const std::uint16_t id = emitter_.ItemId_();
        EXPECT_TRUE(emitter_.FSend());
        return {kItemMessage, id, 2};
    }
    std::string Printed()
    {
        std::fflush(out_);
        std::rewind(out_);
        std::string text;
        for (int c; (c = std::fgetc(out_)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

    testing::ScopedRuntimeDir runtime_;
    platform::ThreadMessageQueue ownQueue_ = test::OpenedQueue();   // the emitters' item messages go here
    testing::FakeMapServer server_;
    platform::ScopedMessageHandler quiet_{[](const platform::MessageRequest &) {
        return platform::MessageAnswer::Ok;
    }};
    TCTaskList noTasks_;
    TCTaskList *previousTasks_ = nullptr;
    TCErrorMsg receiver_;
    TCErrorMsg emitter_;
    std::FILE *out_ = nullptr;
};

TEST_F(RecordCollectorTest, LogsPrintsAndReleasesEachSentRecord)
{
    testing::ScopedTempFolder folder;
    RecordCollector collector(receiver_, "collected.LOG", out_);
    auto first = SendRecord("premier\nessai");
    auto second = SendRecord("caf\xe9");
    bool handled = false;
    collector.PMsgHandler(first, handled);
    EXPECT_TRUE(handled);
    collector.PMsgHandler(second, handled);

    std::ifstream in("collected.LOG", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(bytes.size(), 1440u);
    EXPECT_EQ(bytes.substr(619, 13), "premier\nessai");
    EXPECT_EQ(bytes.substr(720 + 619, 4), "caf\xe9");
    const std::string exe = CurrentExeName();
    EXPECT_EQ(Printed(), "record 1 item 0: " + exe + " U_TEST  code 10 sub-code 8 path \"\" text \"premier?essai\"\n"
                         "record 2 item 1: " + exe + " U_TEST  code 10 sub-code 8 path \"\" text \"café\"\n");
    EXPECT_EQ(TCGestMsgTestPeer::Block(receiver_).UsedItems(), 0);
    EXPECT_EQ(collector.Collected(), 2u);
}

TEST_F(RecordCollectorTest, IgnoresMessagesThatNameNoSentRecord)
{
    testing::ScopedTempFolder folder;
    RecordCollector collector(receiver_, "collected.LOG", out_);
    auto sent = SendRecord("x");
    emitter_.FGetBuffer();   // reserved, never sent: item 1
    const platform::ThreadMessage ignored[] = {
        {kItemMessage, sent.wParam, 0},   // another kind
        {kItemMessage, 1, 2},             // reserved but not sent
        {kItemMessage, 2, 2},             // free
        {kItemMessage, 4, 2},             // beyond the block
        {kItemMessage, 0x10000, 2},       // not an item index
        {kLinkMessage, sent.wParam, 2},
    };
    for (platform::ThreadMessage m : ignored) {
        bool handled = false;
        collector.PMsgHandler(m, handled);
        EXPECT_FALSE(handled) << m.message << " " << m.wParam << " " << m.lParam;
    }
    EXPECT_FALSE(std::filesystem::exists("collected.LOG"));
    EXPECT_EQ(Printed(), "");
}

TEST_F(RecordCollectorTest, AnEmitterThatCouldNotPostGetsNothingTakenTwice)
{
    testing::ScopedTempFolder folder;
    RecordCollector collector(receiver_, "collected.LOG", out_);
    auto sent = SendRecord("taken");
    // The emitter's take-back loses against the collector once it has the item.
    bool handled = false;
    collector.PMsgHandler(sent, handled);
    EXPECT_FALSE(TCGestMsgTestPeer::State(receiver_).Buffer_.ChangeItemState(0, {1, 1}, {0, 0}));
    // And the collector ignores an item the emitter took back.
    auto back = SendRecord("back");
    ASSERT_TRUE(TCGestMsgTestPeer::State(emitter_).Buffer_.ChangeItemState(static_cast<std::uint16_t>(back.wParam), {1, 1}, {0, 0}));
    handled = false;
    collector.PMsgHandler(back, handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(collector.Collected(), 1u);
}

// A log that cannot be written: no item is released, the reason is said
// once, and the records reach the log in the order they were sent once it
// can be written, except one that its emitter took back meanwhile.
TEST_F(RecordCollectorTest, KeepsRecordsInTheBlockUntilTheLogTakesThemInOrder)
{
    testing::ScopedTempFolder folder;
    std::vector<std::string> warnings;
    RecordCollector collector(receiver_, "later/collected.LOG", LinesTo(out_),
                              [&](const std::string &line) { warnings.push_back(line); });
    const platform::ThreadMessage sent[] = {SendRecord("un"), SendRecord("deux"), SendRecord("trois")};
    for (platform::ThreadMessage m : sent) {
        bool handled = false;
        collector.PMsgHandler(m, handled);
        EXPECT_TRUE(handled);
    }
    collector.Retry();
    EXPECT_EQ(collector.Collected(), 0u);
    EXPECT_EQ(collector.Waiting(), 3u);
    for (platform::ThreadMessage m : sent)
        EXPECT_EQ(receiver_.Buffer_().ItemStateOf(static_cast<std::uint16_t>(m.wParam)), (ItemState{1, 1}));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "MSG_SERV.EXE: cannot write the log later/collected.LOG (open later/collected.LOG: "
                           "No such file or directory); the records wait in the block and are tried again");
    EXPECT_EQ(Printed(), "");

    // Its emitter takes "deux" back (it writes it to its own log).
    ASSERT_TRUE(TCGestMsgTestPeer::State(emitter_).Buffer_.ChangeItemState(static_cast<std::uint16_t>(sent[1].wParam), {1, 1}, {0, 0}));
    std::filesystem::create_directory("later");
    collector.Retry();
    const LogContents log = ReadLogFile("later/collected.LOG");
    ASSERT_EQ(log.records.size(), 2u);
    EXPECT_EQ(log.records[0].ErrText.View(), "un");
    EXPECT_EQ(log.records[1].ErrText.View(), "trois");
    EXPECT_EQ(collector.Collected(), 2u);
    EXPECT_EQ(collector.Waiting(), 0u);
    EXPECT_EQ(TCGestMsgTestPeer::Block(receiver_).UsedItems(), 0);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[1], "MSG_SERV.EXE: the log later/collected.LOG takes records again");
}

// X sends and takes its record back, Y sends, Z sends into X's item: with
// the log unwritable, the records reach it later in the order they were sent.
TEST_F(RecordCollectorTest, AReusedItemTakesANewPlaceInTheQueue)
{
    testing::ScopedTempFolder folder;
    RecordCollector collector(receiver_, "later/collected.LOG", LinesTo(out_), LinesTo(nullptr));
    const auto deliver = [&](platform::ThreadMessage m) {
        bool handled = false;
        collector.PMsgHandler(m, handled);
        EXPECT_TRUE(handled);
    };
    const platform::ThreadMessage x = SendRecord("X");
    deliver(x);
    deliver(SendRecord("Y"));
    ASSERT_TRUE(TCGestMsgTestPeer::State(emitter_).Buffer_.ChangeItemState(static_cast<std::uint16_t>(x.wParam), kItemSent, kItemFree));
    const platform::ThreadMessage z = SendRecord("Z");
    ASSERT_EQ(z.wParam, x.wParam);
    deliver(z);
    deliver(z);   // a message that comes twice queues the record once
    EXPECT_EQ(collector.Waiting(), 2u);   // Y, Z: X's old place was skipped

    std::filesystem::create_directory("later");
    collector.Retry();
    const LogContents log = ReadLogFile("later/collected.LOG");
    ASSERT_EQ(log.records.size(), 2u);
    EXPECT_EQ(log.records[0].ErrText.View(), "Y");
    EXPECT_EQ(log.records[1].ErrText.View(), "Z");
    EXPECT_EQ(collector.Waiting(), 0u);
}

} // namespace
} // namespace convtaux
