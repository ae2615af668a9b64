// The server's journal sink with a journal that stalls, refuses, and comes
// back: collection never waits, the log-only records are counted and told
// once, the entries go out in order.  (The real journald is in
// msg_serv_journal_test.sh.)
#include "tools/msg_serv/journal_sink.h"
#include "tools/msg_serv/server_messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace convtaux {
namespace {

// A journal that the test opens and closes, and that keeps what it got.
struct FakeJournal {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    int refusals = 0;                    // the next sends that fail
    int waiting = 0;                     // sends held while closed
    std::vector<std::string> subCodes;   // CONVTAUX_SUB_CODE of each entry taken
    std::vector<std::string> warnings;

    JournalSink::Options Options(std::size_t capacity)
    {
        JournalSink::Options options;
        options.log = "/srv/MSG_SERV.LOG";
        options.capacity = capacity;
        options.warn = [this](const std::string &line) {
            const std::lock_guard lock(mutex);
            warnings.push_back(line);
            changed.notify_all();
        };
        options.send = [this](std::span<const std::string> fields) -> platform::SysResult<void> {
            std::unique_lock lock(mutex);
            ++waiting;
            changed.notify_all();
            changed.wait(lock, [&] { return open; });
            --waiting;
            if (refusals > 0) {
                --refusals;
                return platform::SystemError{"sd_journal_sendv", ECONNREFUSED};
            }
            for (const std::string &field : fields)
                if (field.rfind("CONVTAUX_SUB_CODE=", 0) == 0)
                    subCodes.push_back(field.substr(18));
            changed.notify_all();
            return {};
        };
        return options;
    }
    void SetOpen(bool value)
    {
        const std::lock_guard lock(mutex);
        open = value;
        changed.notify_all();
    }
    // Waits (generously) for `condition`, checked under the lock.
    template <typename Condition>
    bool WaitUntil(Condition condition)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), condition);
    }
};

std::vector<TPError> Records(int first, int count)
{
    std::vector<TPError> records(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        records[static_cast<std::size_t>(i)].SubCode = static_cast<std::uint16_t>(first + i);
    return records;
}

TEST(JournalSink, AStalledJournalNeverHoldsUpTheCollector)
{
    auto journal = std::make_shared<FakeJournal>();
    journal->SetOpen(false);
    {
        JournalSink sink(journal->Options(4));
        sink.Take(Records(0, 1));
        ASSERT_TRUE(journal->WaitUntil([&] { return journal->waiting == 1; }));
        // Four wait, three find the queue full; Take() returns all the same
        // (the test would hang otherwise).
        sink.Take(Records(1, 7));
        EXPECT_EQ(sink.Totals().missed, 3u);
        journal->SetOpen(true);
        EXPECT_TRUE(journal->WaitUntil([&] { return journal->warnings.size() == 2; }));
        EXPECT_EQ(sink.Totals().sent, 5u);
    }
    const std::vector<std::string> expected = {
        server_messages::Line(server_messages::JournalBehind(4)),
        server_messages::Line(server_messages::JournalTakesAgain(3)),
    };
    EXPECT_EQ(journal->warnings, expected);
    EXPECT_EQ(journal->subCodes, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
}

TEST(JournalSink, ARefusingJournalIsToldOnceAndItsReturnWithTheCount)
{
    auto journal = std::make_shared<FakeJournal>();
    journal->refusals = 3;
    {
        JournalSink sink(journal->Options(100));
        sink.Take(Records(0, 5));
        EXPECT_TRUE(journal->WaitUntil([&] { return journal->subCodes.size() == 2; }));
        EXPECT_EQ(sink.Totals().missed, 3u);
    }
    const std::vector<std::string> expected = {
        server_messages::Line(server_messages::JournalRefuses("sd_journal_sendv: Connection refused")),
        server_messages::Line(server_messages::JournalTakesAgain(3)),
    };
    EXPECT_EQ(journal->warnings, expected);
    EXPECT_EQ(journal->subCodes, (std::vector<std::string>{"3", "4"}));
}

TEST(JournalSink, AtItsEndItSaysHowManyRecordsTheJournalDidNotTake)
{
    auto journal = std::make_shared<FakeJournal>();
    journal->SetOpen(false);
    {
        JournalSink sink(journal->Options(100));
        sink.Take(Records(0, 6));
    }   // waits a short while, then leaves its thread waiting
    {
        const std::lock_guard lock(journal->mutex);
        EXPECT_EQ(journal->warnings,
                  std::vector<std::string>{server_messages::Line(server_messages::JournalMissedLast(6))});
    }
    // The thread ends once the journal reads again.
    journal->SetOpen(true);
    EXPECT_TRUE(journal->WaitUntil([&] { return journal->subCodes.size() == 6; }));
}

} // namespace
} // namespace convtaux
