/*
 * Tests TOBuffer, a table of fixed-size items inside one block that several objects can share. An
 * owner sets a block up with Pinit: shared mode only computes sizes and FAlloc then lays the block
 * out in memory the caller provides, while heap mode allocates the block itself. Other objects
 * attach with FSubscribe after checking the header they find, and every object reserves, sends and
 * releases items with FGetItem, FSendItem and FKillItem. PKillAll, FRestorBootState and PDoneVirt
 * reset or release. Outcomes are compared as (code, sub-code) pairs, and some tests read back the
 * 720-byte records written to the log in a temporary folder.
 */
#include "messaging/slot_buffer/tobuffer.h"

#include "diagnostics/log_file.h"
#include <convtaux/status_record_codec.h>
#include "messaging/slot_buffer/buffer_module.h"
#include "messaging/slot_buffer/global_mem_codec.h"
#include "messaging/slot_buffer/heap_blocks.h"
#include "messaging/slot_buffer/tobuffer_status.h"
#include "platform/posix/shared_memory.h"
#include "tests/support/scoped_temp_folder.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace convtaux {
namespace {

using Outcome = std::pair<int, int>;
// Only code and sub-code are compared, so the tables check the outcome and none of the record's
// texts.
Outcome OutcomeOf(const TPError &e) { return {e.Code, e.SubCode}; }
// Passing the code through CodeByte lets the tables name a status instead of spelling out its
// numbers.
constexpr Outcome Of(StatusOutcome outcome) { return {CodeByte(outcome.code), outcome.subCode}; }
namespace status = tobuffer_status;

class TOBufferTest : public ::testing::Test {
protected:
    // Every test starts after InitSharedBufferModule, including the tests that never call Pinit.
    void SetUp() override { InitSharedBufferModule(); }

    // A block laid out by FAlloc in a buffer of exactly TotalSize bytes.
    void LayOutShared(TOBuffer &buffer, std::uint16_t count, std::uint16_t size,
                      std::vector<std::uint8_t> &memory)
    {
        TPError *err = nullptr;
        buffer.Pinit(0, 0, 1, count, size, bmShared, err);
        ASSERT_EQ(OutcomeOf(buffer.Err()), Outcome(0, 0));
        // Filling the memory with 0xEE shows afterwards every byte that FAlloc left unwritten,
        // which FAllocLaysTheBlockOutByteForByte relies on.
        memory.assign(static_cast<std::size_t>(buffer.TotalSize()), 0xEE);
        buffer.FAlloc(memory.data());
        // An ASSERT in this helper ends only the helper, so callers carry on even when the layout
        // failed.
        ASSERT_EQ(OutcomeOf(buffer.Err()), Outcome(0, 0));
    }
};

// ---- Pinit -----------------------------------------------------------------

struct PinitCase {
    const char *name;
    std::uint16_t count;
    std::uint16_t size;
    TOBufferMode share;
    Outcome outcome;
    // TotalSize after Pinit, kept even when the set-up is refused: 79 records of 720 still give
    // 65699.
    std::int32_t totalSize;
    // Only heap mode allocates a block inside Pinit; shared mode waits for FAlloc.
    bool hasBlock;
};

class PinitTest : public TOBufferTest, public ::testing::WithParamInterface<PinitCase> {};

TEST_P(PinitTest, ReportsAndSetsUpAsTabled)
{
    const PinitCase &c = GetParam();
    TOBuffer buffer;
    TPError *err = nullptr;
    buffer.Pinit(0, 0, 1, c.count, c.size, c.share, err);
    EXPECT_EQ(OutcomeOf(buffer.Err()), c.outcome);
    // PErr is pointed at the buffer's own record, and that record sits at the buffer's own
    // address.
    EXPECT_EQ(err, &buffer.Err());
    EXPECT_EQ(static_cast<void *>(err), static_cast<void *>(&buffer));
    EXPECT_EQ(buffer.TotalSize(), c.totalSize);
    EXPECT_EQ(buffer.PtGlobalMem_() != nullptr, c.hasBlock);
    EXPECT_EQ(buffer.Err().CallPath.length, 0);
    // A heap block is marked at once, with both its boot number and its use number equal to the
    // item count.
    if (c.hasBlock) {
        BlockView block(TOBuffer::Impl::Block(buffer), TOBuffer::Impl::BlockExtent(buffer));
        EXPECT_EQ(block.Marker(), kBlockMarker);
        EXPECT_EQ(block.Mode(), bmHeap);
        EXPECT_EQ(block.BootNumber(), c.count);
        EXPECT_EQ(block.UseNumber(), c.count);
        buffer.PDoneVirt();
    }
}

// TotalSize is count × size + 8819; for example 1100 × 50 + 8819 = 63819. A shared block may be at
// most 65535 bytes: 4 × 14179 + 8819 = 65535 passes, while 56717 + 8819 = 65536 and 79 × 720 +
// 8819 = 65699 are refused. More than 1100 items are refused in either mode, and a heap block may
// exceed 65535 bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, PinitTest,
    ::testing::Values(
        PinitCase{"Shared1100ItemsWithinLimit", 1100, 50, bmShared, {0, 0}, 63819, false},
        PinitCase{"Shared1101Items", 1101, 1, bmShared, Of(status::kTooManyItems), 0, false},
        PinitCase{"Heap1101Items", 1101, 1, bmHeap, Of(status::kTooManyItems), 0, false},
        PinitCase{"Shared78RecordsOf720", 78, 720, bmShared, {0, 0}, 64979, false},
        PinitCase{"Shared79RecordsOf720", 79, 720, bmShared, Of(status::kSharedBlockTooLarge), 65699, false},
        PinitCase{"SharedTotalExactly65535", 4, 14179, bmShared, {0, 0}, 65535, false},
        PinitCase{"SharedTotal65536", 1, 56717, bmShared, Of(status::kSharedBlockTooLarge), 65536, false},
        PinitCase{"SharedNoItems", 0, 720, bmShared, {0, 0}, 8819, false},
        PinitCase{"Heap100RecordsOf720", 100, 720, bmHeap, {0, 0}, 80819, true},
        PinitCase{"HeapBeyondTheSharedLimit", 1100, 2000, bmHeap, {0, 0}, 2208819, true},
        PinitCase{"HeapNoItems", 0, 720, bmHeap, {0, 0}, 8819, true},
        PinitCase{"OtherShareValue", 5, 10, static_cast<TOBufferMode>(3), {0, 0}, 8869, false}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST_F(TOBufferTest, PinitFailingOnCountKeepsTheDefaults)
{
    testing::ScopedTempFolder folder;   // the failure is reported to the log
    TOBuffer buffer;
    TPError *err = nullptr;
    // The third argument is 0, yet FileFlag stays 1, so none of the arguments of the refused call
    // were applied.
    buffer.Pinit(1, 0, 0, 1101, 10, bmShared, err);
    EXPECT_EQ(buffer.FileFlag(), 1);
    EXPECT_EQ(buffer.Share(), bmHeap);
    EXPECT_EQ(buffer.BuffNumber(), 0);
    EXPECT_EQ(buffer.BuffSize(), 0);
    EXPECT_EQ(buffer.Err().Enabled, 1);
    EXPECT_EQ(buffer.Err().Err2File, 0);
}

TEST_F(TOBufferTest, PinitWithoutShareChangesNothingButTheOutcome)
{
    testing::ScopedTempFolder folder;   // the switches left on report the success
    // A set-up of its own first, so that every field holds a value of it;
    // then a record as fresh memory holds it, with the switches on.
    TOBuffer buffer;
    TPError *first = nullptr;
    // 11 items of 10 bytes give 110 + 8819 = 8929.
    buffer.Pinit(0, 0, 3, 11, 10, bmShared, first);
    ASSERT_EQ(buffer.TotalSize(), 8929);
    // The record is replaced by a blank one with only the switches set and a stale code of 42, so
    // that the call below has to clear that code.
    TPError &record = TOBuffer::Impl::Err(buffer);
    record = TPError{};
    record.Enabled = 7;
    record.TraceAll = 9;
    record.Code = 42;
    TPError sentinel{};
    TPError *err = &sentinel;
    // With bmNone the call leaves PErr pointing at the caller's record and keeps every field from
    // the first set-up, including 11 items rather than 10. It only clears the outcome.
    buffer.Pinit(0, 0, 1, 10, 10, bmNone, err);
    EXPECT_EQ(err, &sentinel);
    EXPECT_EQ(buffer.Err().Enabled, 7);
    EXPECT_EQ(buffer.Err().TraceAll, 9);
    EXPECT_EQ(OutcomeOf(buffer.Err()), Outcome(0, 0));
    EXPECT_EQ(buffer.FileFlag(), 3);
    EXPECT_EQ(buffer.Share(), bmShared);
    EXPECT_EQ(buffer.BuffNumber(), 11);
    EXPECT_EQ(buffer.TotalSize(), 8929);
    EXPECT_EQ(buffer.Err().ObjectName.length, 0);
    // The record was blanked, so no object name is set, and the success lands in Unknow.LOG as
    // exactly one 720-byte record.
    EXPECT_EQ(std::filesystem::file_size("Unknow.LOG"), 720u);
}

std::vector<TPError> ReadLog(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<TPError> records;
    // Whole 720-byte records only: a trailing partial record is dropped, and a file that cannot be
    // opened reads as no records.
    for (std::size_t at = 0; at + 720 <= bytes.size(); at += 720)
        records.push_back(DecodeStatusRecord(std::span<const unsigned char, 720>(&bytes[at], 720)));
    return records;
}

TEST_F(TOBufferTest, ReportsCarryThePrototypeTextsExactly)
{
    testing::ScopedTempFolder folder;
    TOBuffer buffer;
    TPError *err = nullptr;
    // With these switches, each call below except FGetItem leaves one record, successes included.
    // The log therefore lists the eight calls in call order.
    buffer.Pinit(1, 1, 1, 2, 4, bmShared, err);
    std::vector<std::uint8_t> memory(static_cast<std::size_t>(buffer.TotalSize()));
    buffer.FAlloc(memory.data());
    TOBuffer subscriber;
    // The subscriber writes to the same log, so its Pinit and FSubscribe records appear between
    // those of the owner.
    subscriber.Pinit(1, 1, 1, 0, 0, bmShared, err);
    subscriber.FSubscribe(memory.data(), memory.size());
    std::uint8_t *data = nullptr;
    const std::uint16_t id = buffer.FGetItem(data);
    buffer.FSendItem(id);
    buffer.FKillItem(id);
    buffer.FRestorBootState();
    buffer.PDoneVirt();

    const auto records = ReadLog(LogFileName(buffer.Err()));
    const std::vector<std::string> paths = {
        "Pinit ( _BuffNumber , _BuffSize : UWord ; __Share : TOBufferMode ;  VAR PErr : TPError; Err2File : B",
        "$TOBuffer.FAlloc ( Pt : Pointer ) : TPError;$",
        "Pinit ( _BuffNumber , _BuffSize : UWord ; __Share : TOBufferMode ;  VAR PErr : TPError; Err2File : B",
        "$TOBuffer.FSubscribe ( Pt : Pointer ) : TPError;$",
        "$TOBuffer.FSendItem ( Id : UWord ) : TPError;$",
        "$TOBuffer.FKillItem ( Id : UWord ) : TPError;$",
        "$TOBuffer.FRestorBootState : TPError$",
        "$TOBuffer.PDoneVirt$",
    };
    ASSERT_EQ(records.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(records[i].CallPath.View(), paths[i]) << i;
        EXPECT_EQ(records[i].ObjectName.View(), "TOBuffer");
        EXPECT_EQ(records[i].ModuleName.View(), "U_BUFFER");
        EXPECT_EQ(records[i].Code, 0);
    }
    // The Pinit path is 100 characters long and ends mid-word, so comparing it exactly pins how
    // much of the text the record holds.
    EXPECT_EQ(paths[0].size(), 100u);
    // The buffer's own call path is empty again once each call has returned.
    EXPECT_EQ(buffer.Err().CallPath.length, 0);
}

// ---- heap allocation ---------------------------------------------------------

class FailingHeap {
public:
    // Lets `succeed` allocations through, then fails; releases fail when asked.
    FailingHeap(int succeed, bool releaseFails)
    {
        // The budget and the switch are static because the hooks are plain function pointers, so a
        // second FailingHeap would overwrite them.
        budget_ = succeed;
        releaseFails_ = releaseFails;
        // SetBufferHeap returns the hooks it replaces, and the destructor puts them back.
        previous_ = SetBufferHeap({&Allocate, &Release});
    }
    ~FailingHeap() { SetBufferHeap(previous_); }

private:
    static void *Allocate(std::size_t size)
    {
        // The decrement comes after the check, so a budget of 3 lets three allocations through and
        // the fourth returns null.
        if (budget_-- <= 0)
            return nullptr;
        // Zeroed memory; a request for 0 bytes asks for 1.
        return std::calloc(1, size ? size : 1);
    }
    static bool Release(void *memory)
    {
        // The memory is freed even when failure is reported, so the test leaks nothing.
        std::free(memory);
        return !releaseFails_;
    }
    static inline int budget_ = 0;
    static inline bool releaseFails_ = false;
    BufferHeap previous_;
};

TEST_F(TOBufferTest, HeapHeaderThatCannotBeAllocatedReports8_3)
{
    // With a budget of 0 the very first allocation, the header, fails and no block is kept.
    FailingHeap heap(0, false);
    TOBuffer buffer;
    TPError *err = nullptr;
    buffer.Pinit(0, 0, 1, 5, 10, bmHeap, err);
    EXPECT_EQ(OutcomeOf(buffer.Err()), Of(status::kHeapNotAllocated));
    EXPECT_EQ(buffer.PtGlobalMem_(), nullptr);
}

TEST_F(TOBufferTest, HeapDataAreaThatCannotBeAllocatedLeavesTheBlockUnmarked)
{
    TOBuffer buffer;
    {
        // The heap is restored at the end of this scope, so the PDoneVirt below releases through
        // the normal hooks.
        FailingHeap heap(3, false);   // header and two areas
        TPError *err = nullptr;
        buffer.Pinit(0, 0, 1, 5, 10, bmHeap, err);
    }
    EXPECT_EQ(OutcomeOf(buffer.Err()), Of(status::kHeapNotAllocated));
    ASSERT_NE(buffer.PtGlobalMem_(), nullptr);
    BlockView block(TOBuffer::Impl::Block(buffer), TOBuffer::Impl::BlockExtent(buffer));
    // The third data area failed, and the block is left unmarked.
    EXPECT_NE(block.Marker(), kBlockMarker);
    // Item 1 got a data area, while item 2 never did and holds 0.
    EXPECT_NE(block.LoadItem(1).PtItem, 0u);
    EXPECT_EQ(block.LoadItem(2).PtItem, 0u);
    buffer.PDoneVirt();
}

TEST_F(TOBufferTest, HeapReleaseThatFailsReports8_4ThenSuccess)
{
    testing::ScopedTempFolder folder;
    TOBuffer buffer;
    TPError *err = nullptr;
    buffer.Pinit(1, 0, 1, 2, 10, bmHeap, err);
    {
        // Every release reports failure, even though the memory is freed.
        FailingHeap heap(0, true);
        buffer.PDoneVirt();
    }
    // The failed release is logged, but the record left in Err ends as a success.
    EXPECT_EQ(OutcomeOf(buffer.Err()), Outcome(0, 0));
    const auto records = ReadLog(LogFileName(buffer.Err()));
    ASSERT_EQ(records.size(), 1u);   // only the failure: TraceAll is off
    EXPECT_EQ(OutcomeOf(records[0]), Of(status::kBlockNotReleased));
    EXPECT_EQ(records[0].ErrText.View(), "TGlobalMem");
    EXPECT_EQ(records[0].CallPath.View(), "$TOBuffer.PDoneVirt$");
}

// ---- FAlloc and the block's bytes ---------------------------------------------

TEST_F(TOBufferTest, FAllocLaysTheBlockOutByteForByte)
{
    TOBuffer buffer;
    std::vector<std::uint8_t> memory;
    LayOutShared(buffer, 2, 4, memory);
    // 2 × 4 + 8819 = 8827.
    ASSERT_EQ(memory.size(), 8827u);

    std::vector<std::uint8_t> expected(8827, 0xEE);
    const std::uint8_t header[16] = {0x01, 0xA5, 0x00, 0xEE, 0xEE, 0xEE, 0x02, 0x00,
                                     0x02, 0x00, 0x04, 0x00, 0x7B, 0x22, 0x00, 0x00};
    std::memcpy(expected.data(), header, sizeof header);
    // The descriptor table always has 1100 slots of 8 bytes from offset 16, whatever the item
    // count. Each slot gets six zero bytes, and its last two bytes keep the fill.
    for (int i = 0; i < 1100; ++i) {
        const std::uint8_t none[8] = {0, 0, 0, 0, 0, 0, 0xEE, 0xEE};
        std::memcpy(&expected[16 + 8 * i], none, 8);
    }
    // Data starts at 8818, and item 1 follows item 0 by the item size: 8818 + 4 = 8822.
    const std::uint8_t item0[8] = {0x72, 0x22, 0x00, 0x00, 0x00, 0x00, 0xEE, 0xEE};   // 8818
    const std::uint8_t item1[8] = {0x76, 0x22, 0x00, 0x00, 0x00, 0x00, 0xEE, 0xEE};   // 8822
    std::memcpy(&expected[16], item0, 8);
    std::memcpy(&expected[24], item1, 8);
    // The table ends at 16 + 8800 = 8816, and the two bytes between it and the first item are
    // cleared.
    expected[8816] = 0x00;
    expected[8817] = 0x00;
    EXPECT_EQ(memory, expected);
}

TEST_F(TOBufferTest, FAllocRefusals)
{
    TOBuffer heap;
    TPError *err = nullptr;
    heap.Pinit(0, 0, 1, 1, 10, bmHeap, err);
    std::vector<std::uint8_t> memory(9000);
    // FAlloc is refused on a buffer set up in heap mode.
    heap.FAlloc(memory.data());
    EXPECT_EQ(OutcomeOf(heap.Err()), Of(status::kAllocOnHeapBuffer));
    heap.PDoneVirt();

    TOBuffer shared;
    shared.Pinit(0, 0, 1, 1, 10, bmShared, err);
    // A null address is refused, and no block is recorded.
    shared.FAlloc(nullptr);
    EXPECT_EQ(OutcomeOf(shared.Err()), Of(status::kNoAddress));
    EXPECT_EQ(shared.PtGlobalMem_(), nullptr);
}

TEST_F(TOBufferTest, SeventyNineRecordsAreStillLaidOutAfterPinitRefusedThem)
{
    TOBuffer buffer;
    TPError *err = nullptr;
    buffer.Pinit(0, 0, 1, 79, 720, bmShared, err);
    ASSERT_EQ(OutcomeOf(buffer.Err()), Of(status::kSharedBlockTooLarge));
    std::vector<std::uint8_t> memory(65699);
    // Pinit refused the sizes but kept them, so FAlloc still lays out all 65699 bytes.
    buffer.FAlloc(memory.data());
    EXPECT_EQ(OutcomeOf(buffer.Err()), Outcome(0, 0));
    BlockView block(memory.data(), memory.size());
    // The last item is at 8818 + 78 × 720 = 64978.
    EXPECT_EQ(block.LoadItem(78).PtItem, 8818u + 78 * 720);

    TOBuffer subscriber;
    subscriber.FSubscribe(memory.data(), memory.size());
    EXPECT_EQ(OutcomeOf(subscriber.Err()), Of(status::kBlockTooLarge));
    std::uint8_t *data = nullptr;
    // The refused subscriber keeps the view. With a minimum of 720 bytes per item it still hands
    // out item 0.
    TOBuffer::Impl::SetMinItemBytes(subscriber, 720);
    EXPECT_EQ(subscriber.FGetItem(data), 0);
    EXPECT_EQ(data, memory.data() + 8818);
}

// ---- FSubscribe ------------------------------------------------------------------

struct SubscribeCase {
    const char *name;
    std::uint16_t count;
    std::uint16_t size;
    std::uint8_t marker;
    // The size of the mapping passed to FSubscribe, which may be smaller than the total written in
    // the header.
    std::size_t viewSize;
    Outcome outcome;
};

class SubscribeTest : public TOBufferTest, public ::testing::WithParamInterface<SubscribeCase> {};

TEST_P(SubscribeTest, ChecksTheHeaderItFinds)
{
    const SubscribeCase &c = GetParam();
    std::vector<std::uint8_t> memory(c.viewSize, 0);
    // The header is written only where the view can hold one; a smaller view stays all zero.
    if (c.viewSize >= kBlockHeaderSize) {
        BlockView block(memory.data(), memory.size());
        block.SetMode(bmShared);
        block.SetMarker(c.marker);
        block.SetBuffNumber(c.count);
        block.SetUseNumber(c.count);
        block.SetBuffSize(c.size);
        block.SetTotalSize(c.count * c.size + 8819);
    }
    TOBuffer subscriber;
    subscriber.FSubscribe(memory.data(), memory.size());
    EXPECT_EQ(OutcomeOf(subscriber.Err()), c.outcome);
    // The view is recorded even when the header is refused.
    EXPECT_EQ(subscriber.PtGlobalMem_(), memory.data());
    if (c.outcome == Outcome(0, 0)) {
        EXPECT_EQ(subscriber.Share(), bmShared);
        EXPECT_EQ(subscriber.BuffNumber(), c.count);
        EXPECT_EQ(subscriber.BuffSize(), c.size);
        EXPECT_EQ(subscriber.TotalSize(), c.count * c.size + 8819);
    } else {
        // A refused header contributes no item count.
        EXPECT_EQ(subscriber.BuffNumber(), 0);
    }
}

// 1101 items are refused even inside a 65535-byte view. 78 × 720 + 8819 = 64979, which does not
// fit in a 64000-byte view. A view of 8817 bytes is too small for a header and is reported as a
// bad marker.
INSTANTIATE_TEST_SUITE_P(
    Table, SubscribeTest,
    ::testing::Values(
        SubscribeCase{"AllZeroMapping", 0, 0, 0x00, 9000, Of(status::kBadMarker)},
        SubscribeCase{"WrongMarker", 3, 10, 0xA4, 9000, Of(status::kBadMarker)},
        SubscribeCase{"ViewSmallerThanTheHeader", 0, 0, 0xA5, 8817, Of(status::kBadMarker)},
        SubscribeCase{"Header1101Items", 1101, 1, 0xA5, 65535, Of(status::kBlockTooLarge)},
        SubscribeCase{"Header79RecordsOf720", 79, 720, 0xA5, 65699, Of(status::kBlockTooLarge)},
        SubscribeCase{"HeaderLargerThanTheView", 78, 720, 0xA5, 64000, Of(status::kBlockTooLarge)},
        SubscribeCase{"Fits", 78, 720, 0xA5, 64979, {0, 0}},
        SubscribeCase{"Exactly65535", 4, 14179, 0xA5, 65535, {0, 0}},
        SubscribeCase{"NoItems", 0, 720, 0xA5, 8818, {0, 0}}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST_F(TOBufferTest, SubscribeToNothingReports6_5)
{
    TOBuffer subscriber;
    subscriber.FSubscribe(nullptr, 100);
    EXPECT_EQ(OutcomeOf(subscriber.Err()), Of(status::kNoAddress));
    EXPECT_EQ(subscriber.PtGlobalMem_(), nullptr);
}

// ---- items -----------------------------------------------------------------------

TEST_F(TOBufferTest, ItemsAreReservedFirstFitAndIndexZeroIsReused)
{
    TOBuffer buffer;
    std::vector<std::uint8_t> memory;
    LayOutShared(buffer, 3, 16, memory);
    std::uint8_t *a = nullptr, *b = nullptr, *c = nullptr;
    EXPECT_EQ(buffer.FGetItem(a), 0);
    EXPECT_EQ(buffer.FGetItem(b), 1);
    // 8818 + 16 = 8834: items follow each other at the item size.
    EXPECT_EQ(a, memory.data() + 8818);
    EXPECT_EQ(b, memory.data() + 8834);
    buffer.FKillItem(0);
    EXPECT_EQ(OutcomeOf(buffer.Err()), Outcome(0, 0));
    // Reservation takes the lowest free index, so the released item 0 comes back at the same
    // address.
    EXPECT_EQ(buffer.FGetItem(c), 0);
    EXPECT_EQ(c, a);
    EXPECT_EQ(BlockView(memory.data(), memory.size()).UsedItems(), 2);
}

TEST_F(TOBufferTest, FullTableYieldsNothingAndChangesNothing)
{
    TOBuffer buffer;
    std::vector<std::uint8_t> memory;
    LayOutShared(buffer, 3, 16, memory);
    std::uint8_t *data = nullptr;
    for (int i = 0; i < 3; ++i)
        buffer.FGetItem(data);
    const std::vector<std::uint8_t> before = memory;
    // 0 is also a valid index, so only the null data pointer tells the caller that nothing was
    // reserved.
    EXPECT_EQ(buffer.FGetItem(data), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(memory, before);
}

// Processes that share one block reserve, send and release its items at the
// same moment, each through an object of its own: an item is never held by
// two of them at once, and every reservation and release is counted in
// UsedItems, which ends at 0 with every item free.
TEST_F(TOBufferTest, ProcessesSharingABlockNeverHoldTheSameItemAndKeepTheCount)
{
    constexpr std::uint16_t kItems = 3;
    constexpr int kProcesses = 4;
    constexpr std::uint32_t kRounds = 200000;
    TOBuffer owner;
    TPError *err = nullptr;
    owner.Pinit(0, 0, 1, kItems, 16, bmShared, err);
    const auto bytes = static_cast<std::size_t>(owner.TotalSize());
    // An anonymous shared mapping survives fork, so every child works on the same bytes as the
    // parent.
    void *view = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(view, MAP_FAILED);
    owner.FAlloc(view);
    ASSERT_EQ(OutcomeOf(owner.Err()), Outcome(0, 0));

    // The processes start together: each waits until the gate's write end
    // is closed.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (std::uint32_t process = 0; process < kProcesses; ++process) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(gate[1]);
            char ignored;
            while (::read(gate[0], &ignored, 1) > 0) {
            }
            TOBuffer sender;
            // Each child attaches through its own object, as a separate process would.
            sender.FSubscribe(view, bytes);
            // A failed subscription counts as a fault and skips the loop.
            int faults = sender.Err().Code == 0 ? 0 : 1;
            for (std::uint32_t round = 0; round < kRounds && faults == 0; ++round) {
                std::uint8_t *data = nullptr;
                const std::uint16_t id = sender.FGetItem(data);
                if (data == nullptr)
                    continue; // every item is held by the others just now
                // The process number goes in the top byte and the round in the low 24 bits. Since
                // 200000 is below 2^24, every mark is distinct.
                const std::uint32_t mark = process << 24 | round;
                std::memcpy(data, &mark, sizeof mark);
                faults += sender.FSendItem(id)->Code != 0;
                std::uint32_t seen = 0;
                std::memcpy(&seen, data, sizeof seen);
                // A different value read back after the send means another process wrote into the
                // same item while this one held it.
                faults += seen != mark;
                faults += sender.FKillItem(id)->Code != 0;
            }
            ::_exit(faults == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "process " << pid;
    }
    const BlockView block(static_cast<std::uint8_t *>(view), bytes);
    EXPECT_EQ(block.UsedItems(), 0);
    // Every item is back to the all-zero state.
    for (std::uint16_t i = 0; i < kItems; ++i)
        EXPECT_TRUE(block.LoadState(i) == ItemState{}) << "item " << i;
    ::munmap(view, bytes);
}

TEST_F(TOBufferTest, NoItemsYieldsNothing)
{
    TOBuffer buffer;
    std::vector<std::uint8_t> memory;
    LayOutShared(buffer, 0, 720, memory);
    EXPECT_EQ(memory.size(), 8819u);
    const std::vector<std::uint8_t> before = memory;
    // Preset to a non-null value to show that FGetItem clears it.
    std::uint8_t *data = reinterpret_cast<std::uint8_t *>(1);
    EXPECT_EQ(buffer.FGetItem(data), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(memory, before);
}

struct ItemStep {
    enum Kind { Get, Send, Kill } kind;
    // For Get, the index FGetItem should return; for Send and Kill, the item to act on.
    std::uint16_t id;
    // Not checked for Get steps.
    Outcome outcome;
};

struct ItemCase {
    const char *name;
    std::vector<ItemStep> steps;
    // UsedItems expected after the last step.
    std::uint16_t usedItems;
};

class ItemTest : public TOBufferTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(ItemTest, EachStepReportsAsTabled)
{
    TOBuffer buffer;
    std::vector<std::uint8_t> memory;
    LayOutShared(buffer, 3, 16, memory);
    int step = 0;
    for (const ItemStep &s : GetParam().steps) {
        std::uint8_t *data = nullptr;
        switch (s.kind) {
        case ItemStep::Get:
            EXPECT_EQ(buffer.FGetItem(data), s.id) << step;
            break;
        case ItemStep::Send:
            EXPECT_EQ(OutcomeOf(*buffer.FSendItem(s.id)), s.outcome) << step;
            break;
        case ItemStep::Kill:
            EXPECT_EQ(OutcomeOf(*buffer.FKillItem(s.id)), s.outcome) << step;
            break;
        }
        ++step;
    }
    EXPECT_EQ(BlockView(memory.data(), memory.size()).UsedItems(), GetParam().usedItems);
}

using S = ItemStep;
INSTANTIATE_TEST_SUITE_P(
    Table, ItemTest,
    ::testing::Values(
        ItemCase{"SendTwice", {{S::Get, 0, {}}, {S::Send, 0, {0, 0}}, {S::Send, 0, Of(status::kItemAlreadySent)}}, 1},
        ItemCase{"SendFreeItem", {{S::Send, 1, Of(status::kItemNotReserved)}}, 0},
        ItemCase{"SendBeyondBuffNumber", {{S::Send, 3, Of(status::kItemOutOfRange)}, {S::Send, 65535, Of(status::kItemOutOfRange)}}, 0},
        ItemCase{"KillFreeItem", {{S::Get, 0, {}}, {S::Kill, 1, Of(status::kItemNotReserved)}}, 1},
        ItemCase{"KillBeyondUseNumber", {{S::Kill, 3, Of(status::kItemOutOfRange)}}, 0},
        ItemCase{"KillReservedUnsent", {{S::Get, 0, {}}, {S::Kill, 0, {0, 0}}}, 0},
        ItemCase{"SendAgainAfterKillAndGet",
                 {{S::Get, 0, {}}, {S::Send, 0, {0, 0}}, {S::Kill, 0, {0, 0}}, {S::Get, 0, {}},
                  {S::Send, 0, {0, 0}}},
                 1}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST_F(TOBufferTest, SendingAnItemWithoutDataAreaReports6_5)
{
    TOBuffer buffer;
    std::vector<std::uint8_t> memory;
    LayOutShared(buffer, 3, 16, memory);
    BlockView block(memory.data(), memory.size());
    // Item 2 is marked reserved with no data area.
    block.SetItemUsed(2, 1);
    block.SetItemPt(2, 0);
    EXPECT_EQ(OutcomeOf(*buffer.FSendItem(2)), Of(status::kItemWithoutData));
    // The block holds 3 × 16 + 8819 = 8867 bytes, so offset 9000 lies outside it.
    block.SetItemPt(2, 9000);   // past the block's end
    EXPECT_EQ(OutcomeOf(*buffer.FSendItem(2)), Of(status::kItemWithoutData));
}

TEST_F(TOBufferTest, TwoHundredSubscribersAreCountedThenRestorBootStateResets)
{
    TOBuffer buffer;
    std::vector<std::uint8_t> memory;
    LayOutShared(buffer, 3, 16, memory);
    // 200 subscribers are accepted, and the 201st is refused.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(buffer.FAddSubscriber()) << i;
    EXPECT_FALSE(buffer.FAddSubscriber());
    BlockView block(memory.data(), memory.size());
    EXPECT_EQ(block.Subscribers(), 200);

    std::uint8_t *data = nullptr;
    buffer.FGetItem(data);
    buffer.FGetItem(data);
    // Items 0 and 1 are reserved, and item 1 is sent.
    buffer.FSendItem(1);
    block.SetUseNumber(1);   // a peer's change that the reset undoes
    // PKillAll releases only items below the use number of the moment, here item 0. The use number
    // and the boot number then go back to 3, and the counters go to 0, while item 1 stays marked
    // used with its offset.
    buffer.FRestorBootState();
    EXPECT_EQ(OutcomeOf(buffer.Err()), Outcome(0, 0));
    EXPECT_EQ(buffer.Err().CallPath.length, 0);
    EXPECT_EQ(block.Subscribers(), 0);
    EXPECT_EQ(block.UsedItems(), 0);
    EXPECT_EQ(block.UseNumber(), 3);
    EXPECT_EQ(block.BootNumber(), 3);
    EXPECT_EQ(block.Marker(), kBlockMarker);
    EXPECT_EQ(block.LoadItem(0).Used, 0);   // released by PKillAll
    EXPECT_EQ(block.LoadItem(1).Used, 1);   // beyond the UseNumber of the moment
    EXPECT_EQ(block.LoadItem(1).PtItem, 8834u);
}

TEST_F(TOBufferTest, WithoutBlock)
{
    TOBuffer buffer;
    // A preset code shows that PDoneVirt without a block writes no report.
    TOBuffer::Impl::Err(buffer).Code = 1;
    buffer.PDoneVirt();
    EXPECT_EQ(buffer.Err().Code, 1);   // no report at all
    EXPECT_FALSE(buffer.FAddSubscriber());
    buffer.FRestorBootState();
    EXPECT_EQ(OutcomeOf(buffer.Err()), Of(status::kNoBlock));
    EXPECT_EQ(buffer.Err().ErrText.View(), "_PtGlobalMem");
    // Without a block there are no items, so every index is out of range.
    EXPECT_EQ(OutcomeOf(*buffer.FSendItem(0)), Of(status::kItemOutOfRange));
    EXPECT_EQ(OutcomeOf(*buffer.FKillItem(0)), Of(status::kItemOutOfRange));
}

TEST_F(TOBufferTest, DoneOnASubscriberReleasesNothing)
{
    TOBuffer owner;
    std::vector<std::uint8_t> memory;
    LayOutShared(owner, 3, 16, memory);
    std::uint8_t *data = nullptr;
    owner.FGetItem(data);
    TOBuffer subscriber;
    subscriber.FSubscribe(memory.data(), memory.size());
    const std::vector<std::uint8_t> before = memory;
    // A subscriber does not own the block, so PDoneVirt leaves every byte unchanged and keeps the
    // pointer.
    subscriber.PDoneVirt();
    EXPECT_EQ(OutcomeOf(subscriber.Err()), Outcome(0, 0));
    EXPECT_EQ(memory, before);
    EXPECT_EQ(subscriber.PtGlobalMem_(), memory.data());
}

TEST_F(TOBufferTest, OffsetsReachTheItemInEveryView)
{
    // One mapping seen at two addresses, as two processes would see it.
    auto handle = platform::UnnamedSharedMemory(64979);
    ASSERT_TRUE(handle);
    auto ownerView = platform::MapSharedMemoryView(*handle, 64979);
    auto peerView = platform::MapSharedMemoryView(*handle, 64979);
    ASSERT_TRUE(ownerView && peerView);
    // The two views must differ, or the test could not tell offsets from addresses.
    ASSERT_NE(*ownerView, *peerView);

    TOBuffer owner;
    TPError *err = nullptr;
    owner.Pinit(0, 0, 1, 78, 720, bmShared, err);
    owner.FAlloc(*ownerView);
    TOBuffer peer;
    peer.FSubscribe(*peerView, 64979);
    ASSERT_EQ(OutcomeOf(peer.Err()), Outcome(0, 0));

    std::uint8_t *data = nullptr;
    EXPECT_EQ(peer.FGetItem(data), 0);
    // The peer's pointer is its own view plus 8818, so the descriptor holds an offset, not an
    // address.
    ASSERT_EQ(data, static_cast<std::uint8_t *>(*peerView) + 8818);
    std::memcpy(data, "record", 6);
    peer.FSendItem(0);

    TItemDesc desc{};
    std::uint8_t *seen = nullptr;
    ASSERT_TRUE(owner.ReadItem(0, desc, seen));
    EXPECT_EQ(desc.Used, 1);
    EXPECT_EQ(desc.Sent, 1);
    // The owner reaches the same bytes through its own view at the same offset.
    ASSERT_EQ(seen, static_cast<std::uint8_t *>(*ownerView) + 8818);
    EXPECT_EQ(std::memcmp(seen, "record", 6), 0);
}

TEST_F(TOBufferTest, HeapBlockItemsGoThroughTokens)
{
    TOBuffer owner;
    TPError *err = nullptr;
    owner.Pinit(0, 0, 1, 3, 720, bmHeap, err);
    BlockView block(TOBuffer::Impl::Block(owner), TOBuffer::Impl::BlockExtent(owner));
    // In a heap block, PtItem holds tokens 1 to 3 instead of offsets, and slots beyond the count
    // hold 0.
    EXPECT_EQ(block.LoadItem(0).PtItem, 1u);
    EXPECT_EQ(block.LoadItem(2).PtItem, 3u);
    EXPECT_EQ(block.LoadItem(3).PtItem, 0u);

    TOBuffer peer;
    // A heap block is accepted with a view size of 0, and the subscriber takes the heap mode from
    // it.
    peer.FSubscribe(TOBuffer::Impl::Block(owner), 0);
    EXPECT_EQ(OutcomeOf(peer.Err()), Outcome(0, 0));
    EXPECT_EQ(peer.Share(), bmHeap);
    std::uint8_t *a = nullptr, *b = nullptr;
    EXPECT_EQ(peer.FGetItem(a), 0);
    EXPECT_EQ(owner.FGetItem(b), 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // The two areas are filled separately, with different bytes, over their full 720 bytes.
    std::memset(a, 1, 720);
    std::memset(b, 2, 720);
    EXPECT_EQ(OutcomeOf(*peer.FSendItem(0)), Outcome(0, 0));

    peer.PDoneVirt();   // not the owner: nothing released
    // The owner's block is still a heap block after the peer is done.
    EXPECT_TRUE(IsHeapBlock(owner.PtGlobalMem_()));
    owner.PDoneVirt();
    EXPECT_EQ(OutcomeOf(owner.Err()), Outcome(0, 0));
    // Only the owner releases the block, and it clears its pointer.
    EXPECT_EQ(owner.PtGlobalMem_(), nullptr);
}

// ---- virtual slots ------------------------------------------------------------------

int g_kills = 0;
// Both counters are reset at the start of the test that uses them.
int g_afterInits = 0;
// Forwards to the default, so only the count changes, not the behaviour.
TPError *CountingKill(TOBuffer &self, std::uint16_t id)
{
    ++g_kills;
    return TOBuffer::DefaultFKillItem(self, id);
}
void CountingAfterInit(TOBuffer &) { ++g_afterInits; }

TEST_F(TOBufferTest, VirtualOperationsGoThroughTheObjectsTable)
{
    // A copy of the default table with two slots replaced; the object calls through the table it
    // is built with.
    TOBufferVmt table = kTOBufferVmt;
    table.FKillItem = &CountingKill;
    table.PAfterInit = &CountingAfterInit;
    TOBuffer buffer(table);
    g_kills = g_afterInits = 0;

    std::vector<std::uint8_t> memory;
    LayOutShared(buffer, 3, 16, memory);
    // PAfterInit runs once across the successful Pinit and FAlloc.
    EXPECT_EQ(g_afterInits, 1);
    std::uint8_t *data = nullptr;
    buffer.FGetItem(data);
    buffer.FGetItem(data);
    // PKillAll releases the two held items through the table's FKillItem slot: two calls.
    buffer.PKillAll();
    EXPECT_EQ(g_kills, 2);
    buffer.FGetItem(data);
    // FRestorBootState releases the one held item through the same slot, bringing the count to 3.
    buffer.FRestorBootState();
    EXPECT_EQ(g_kills, 3);

    TPError *err = nullptr;
    // 1101 items make this set-up fail.
    buffer.Pinit(0, 0, 1, 1101, 1, bmShared, err);
    EXPECT_EQ(g_afterInits, 1);   // not after a failed set-up
}

} // namespace
} // namespace convtaux
