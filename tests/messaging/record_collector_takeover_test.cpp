// The record collector of a receiver that starts where another one died,
// with the records it left in its block.
#include "messaging/link/record_collector.h"

#include "diagnostics/log_file.h"
#include "diagnostics/log_reader.h"
#include <convtaux/status_record_codec.h>
#include <convtaux/status_routines.h>
#include "diagnostics/task_list.h"
#include "messaging/slot_buffer/buffer_module.h"
#include "messaging/link/error_msg.h"
#include "messaging/slot_buffer/global_mem_codec.h"
#include "messaging/link/link_module.h"
#include <convtaux/message_handler.h>
#include "platform/posix/shared_memory.h"
#include "tests/messaging/fake_map_server.h"
#include "tests/messaging/gest_msg_test_peer.h"
#include "tests/platform/scoped_runtime_dir.h"
#include "tests/support/scoped_temp_folder.h"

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

// A block as a receiver killed while records waited in it leaves it, in the
// user's block folder under `name`.
class DeadReceiverBlock {
public:
    DeadReceiverBlock(const std::string &name, std::uint16_t items)
    {
        const std::size_t size = items * 720u + 8819u;
        auto file = platform::CreateFreshSharedMemory(name, size);
        EXPECT_TRUE(file);
        view_ = static_cast<std::uint8_t *>(*platform::MapSharedMemoryView(*file, size));
        TPError *err = nullptr;
        block_.Pinit(0, 0, 1, items, 720, bmShared, err);
        block_.FAlloc(view_);
    }
    // A record in the next free item, left in `state`; its reservation.
    ItemToken Put(const char *text, ItemState state, TPError *record = nullptr)
    {
        std::uint8_t *data = nullptr;
        const std::uint16_t id = block_.FGetItem(data);
        const ItemToken token{id, block_.ReservedGeneration_()};
        TPError rec{};
        PInitModuleErr(rec, "", "U_TEST");
        rec.ErrText.Assign(text);
        const StatusRecordBytes bytes = EncodeStatusRecord(rec);
        std::memcpy(data, bytes.data(), bytes.size());
        EXPECT_TRUE(block_.ChangeItemState(id, kItemReserved, state));
        if (record != nullptr)
            *record = rec;
        return token;
    }
    // The block as a reporter still attached to it sees it.
    TOBuffer &Seen() { return block_; }

private:
    std::uint8_t *view_ = nullptr;
    TOBuffer block_;
};

class RecordCollectorTakeOver : public ::testing::Test {
protected:
    void SetUp() override { InitSharedBufferModule(); }
    void TearDown() override { VGLinkTask = previousTasks_; }

    const std::string name_ = "dead" + std::to_string(::getpid());
    testing::ScopedRuntimeDir runtime_;
    testing::ScopedTempFolder folder_;
    testing::FakeMapServer server_;
    TCTaskList noTasks_;
    TCTaskList *previousTasks_ = std::exchange(VGLinkTask, &noTasks_);
};

// A receiver of the same name died and left its block: the next one keeps
// that block and collects every record still waiting there, once.
TEST_F(RecordCollectorTakeOver, CollectsWhatADeadReceiverLeftOnce)
{
    DeadReceiverBlock dead(name_, 6);
    TPError waiting, written, unwritten;
    const ItemToken sent = dead.Put("sent, never taken", kItemSent, &waiting);
    dead.Put("taken and written", kItemCollecting, &written);
    dead.Put("reserved, never sent", kItemReserved);
    dead.Put("collected before", kItemCollected);
    AppendStatusRecordTo("collected.LOG", written);   // the dead receiver's last write
    dead.Put("taken, killed before writing", kItemCollecting, &unwritten);

    std::FILE *out = std::tmpfile();
    TCErrorMsg receiver;
    RecordCollector collector(receiver, "collected.LOG", out);
    receiver.PInitMsg(0, 0, 1, 1, 4, name_);
    ASSERT_NE(receiver.PtView_(), nullptr) << receiver.MapError();

    const LogContents log = ReadLogFile("collected.LOG");
    ASSERT_EQ(log.records.size(), 3u);
    EXPECT_EQ(log.records[0].ErrText.View(), written.ErrText.View());
    EXPECT_EQ(log.records[1].ErrText.View(), unwritten.ErrText.View());
    EXPECT_EQ(log.records[2].ErrText.View(), waiting.ErrText.View());
    EXPECT_EQ(collector.Collected(), 2u);
    // The receiver kept the block, at its own size: every record left it
    // once logged (a new generation), the reservation stays its sender's.
    const BlockView kept = TCGestMsgTestPeer::Block(receiver);
    EXPECT_EQ(kept.BuffNumber(), 6);
    EXPECT_EQ(kept.UsedItems(), 1);
    for (std::uint16_t id : {0, 1, 3, 4})
        EXPECT_EQ(dead.Seen().ItemStateOf(id), kItemFree) << id;
    EXPECT_EQ(dead.Seen().ItemStateOf(2), kItemReserved);
    EXPECT_NE(dead.Seen().ItemWordOf(sent.id).generation, sent.generation);

    std::fflush(out);
    std::rewind(out);
    char line[512] = {};
    ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
    EXPECT_NE(std::string(line).find("record 1 item 4 (left by a dead receiver): "), std::string::npos) << line;
    std::fclose(out);
    receiver.ReleaseBlockName();
}

// Two receivers in a row die with the log unwritable: the records stay in
// the block their reporters sent them into, as the reporters sent them,
// until a receiver whose log takes them.
TEST_F(RecordCollectorTakeOver, RecordsOutliveReceiversThatCannotLogThem)
{
    DeadReceiverBlock dead(name_, 78);
    std::vector<ItemToken> sent;
    for (const char *text : {"premier", "second", "troisième"})
        sent.push_back(dead.Put(text, kItemSent));
    const ItemToken taken = dead.Put("pris", kItemCollecting);

    for (int receivers = 0; receivers < 2; ++receivers) {
        // Killed right after its start, fewer items asked: it keeps the
        // block it found, writes nothing, and leaves all behind.
        TCErrorMsg receiver;
        RecordCollector collector(receiver, "later/collected.LOG", LinesTo(nullptr), LinesTo(nullptr));
        receiver.PInitMsg(0, 0, 1, 1, 3, name_);
        ASSERT_NE(receiver.PtView_(), nullptr) << receiver.MapError();
        EXPECT_EQ(collector.Waiting(), 4u);
        for (const ItemToken token : sent)
            EXPECT_EQ(dead.Seen().ItemWordOf(token.id), (ItemWord{kItemSent, token.generation}));
        TCGestMsgTestPeer::LetNameGoAsAtDeath(receiver);
    }
    // A reporter gives up on one and takes it back, as it may.
    ASSERT_TRUE(dead.Seen().ChangeItemState(sent[1], kItemSent, kItemFree));

    std::filesystem::create_directory("later");
    TCErrorMsg receiver;
    RecordCollector collector(receiver, "later/collected.LOG", LinesTo(nullptr), LinesTo(nullptr));
    receiver.PInitMsg(0, 0, 1, 1, 3, name_);
    ASSERT_NE(receiver.PtView_(), nullptr) << receiver.MapError();
    // The block keeps no order of its own: after the first receiver put the
    // taken one back, they come in the order of their items.
    const LogContents log = ReadLogFile("later/collected.LOG");
    ASSERT_EQ(log.records.size(), 3u);
    EXPECT_EQ(log.records[0].ErrText.View(), "premier");
    EXPECT_EQ(log.records[1].ErrText.View(), "troisième");
    EXPECT_EQ(log.records[2].ErrText.View(), "pris");
    EXPECT_EQ(collector.Waiting(), 0u);
    for (const ItemToken token : {sent[0], sent[2], taken})
        EXPECT_EQ(dead.Seen().ItemStateOf(token.id), kItemFree);
    receiver.ReleaseBlockName();
}

// A block that holds no record is replaced by one of the size asked for.
TEST_F(RecordCollectorTakeOver, AnEmptyDeadBlockIsReplaced)
{
    DeadReceiverBlock dead(name_, 6);
    dead.Put("reserved, never sent", kItemReserved);
    TCErrorMsg receiver;
    RecordCollector collector(receiver, "collected.LOG", LinesTo(nullptr));
    receiver.PInitMsg(0, 0, 1, 1, 4, name_);
    ASSERT_NE(receiver.PtView_(), nullptr) << receiver.MapError();
    const BlockView fresh = TCGestMsgTestPeer::Block(receiver);
    EXPECT_EQ(fresh.BuffNumber(), 4);
    EXPECT_EQ(fresh.UsedItems(), 0);
    receiver.ReleaseBlockName();
}

} // namespace
} // namespace convtaux
