/*
 * Sends collected records to the system journal from a detached thread, so callers never wait on
 * it. Take() stamps a batch with one time and appends it to a bounded queue under the mutex.
 * SendEntries pops one record at a time, builds and sends its fields with the lock released, then
 * updates the counts and the failing and overflowing flags that limit warnings to one per run. The
 * sink and the thread share the state through a shared_ptr, so the thread can outlive the sink.
 */
#include "tools/msg_serv/journal_sink.h"

#include "diagnostics/journal_fields.h"
#include "platform/journal/system_journal.h"
#include "tools/msg_serv/server_messages.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace convtaux {

// Apart from options, which is set before the thread starts, every field is read and written only
// under mutex.
struct JournalSink::State {
    Options options;
    std::mutex mutex;
    std::condition_variable changed;
    struct Queued {
        TPError record;
        std::string time;
    };
    std::deque<Queued> queue;
    Counts counts;
    std::uint64_t missedInRun = 0;   // since the failure or overflow was told
    bool failing = false;            // the last send failed
    bool overflowing = false;        // records were dropped from a full queue
    bool sending = false;
    bool stop = false;

    void Warn(const std::string &line) const { options.warn(line); }
};

namespace {

// How long the destructor waits for the queue to empty before it reports what stays unsent.
constexpr std::chrono::milliseconds kLastRecordsPatience{2000};

void SendEntries(const std::shared_ptr<JournalSink::State> &state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return state->stop || !state->queue.empty(); });
        // Returning only on an empty queue means that after stop the thread still sends every
        // queued record first.
        if (state->queue.empty())
            return;
        const JournalSink::State::Queued next = std::move(state->queue.front());
        state->queue.pop_front();
        // Marks a record that is off the queue but not yet settled, so the destructor counts it as
        // left.
        state->sending = true;
        // The send runs unlocked, so Take() is never held up by a slow journal.
        lock.unlock();
        const std::vector<std::string> fields = JournalFields(next.record, {next.time, state->options.log});
        const platform::SysResult<void> sent = state->options.send(fields);
        lock.lock();
        state->sending = false;
        if (sent) {
            ++state->counts.sent;
            // An overflow run ends only once the backlog drains; missedInRun counts both refusals
            // and drops, e.g. three drops give "3 records are in the log only".
            if (state->failing || (state->overflowing && state->queue.empty())) {
                state->Warn(server_messages::Line(server_messages::JournalTakesAgain(state->missedInRun)));
                state->failing = state->overflowing = false;
                state->missedInRun = 0;
            }
        } else {
            ++state->counts.missed;
            ++state->missedInRun;
            // A refusal during an overflow run is counted but not told again.
            if (!state->failing && !state->overflowing)
                state->Warn(server_messages::Line(server_messages::JournalRefuses(sent.error().Describe())));
            state->failing = true;
        }
        // Also wakes the destructor waiting for the queue to drain.
        state->changed.notify_all();
    }
}

} // namespace

JournalSink::JournalSink(Options options) : state_(std::make_shared<State>())
{
    if (!options.warn)
        options.warn = [](const std::string &line) {
            std::fputs((line + "\n").c_str(), stderr);
            std::fflush(stderr);
        };
    if (!options.send)
        options.send = platform::SendJournalEntry;
    // A journal already found unreachable stays quiet about refusals, and its first accepted
    // record is told as recovery.
    state_->failing = options.startFailing;
    state_->options = std::move(options);
    std::thread(SendEntries, state_).detach();
}

JournalSink::~JournalSink()
{
    std::unique_lock lock(state_->mutex);
    state_->stop = true;
    state_->changed.notify_all();
    // The thread keeps the state; a journal that never reads leaves it waiting.
    state_->changed.wait_for(lock, kLastRecordsPatience,
                             [&] { return state_->queue.empty() && !state_->sending; });
    // The record being sent counts as left, e.g. five queued plus one in flight gives six.
    const std::size_t left = state_->queue.size() + (state_->sending ? 1 : 0);
    if (left > 0)
        state_->Warn(server_messages::Line(server_messages::JournalMissedLast(left)));
}

void JournalSink::Take(std::span<const TPError> records)
{
    // One timestamp for the whole batch, taken before locking.
    const std::string time = JournalTime(std::chrono::system_clock::now());
    const std::lock_guard lock(state_->mutex);
    for (const TPError &record : records) {
        // Records over capacity are counted as missed and kept out of the queue.
        if (state_->queue.size() >= state_->options.capacity) {
            ++state_->counts.missed;
            ++state_->missedInRun;
            if (!state_->failing && !state_->overflowing)
                state_->Warn(server_messages::Line(server_messages::JournalBehind(state_->options.capacity)));
            state_->overflowing = true;
            continue;
        }
        state_->queue.push_back({record, time});
    }
    state_->changed.notify_all();
}

std::unique_ptr<JournalSink> OpenJournalSink(JournalMode mode, const std::string &log)
{
    // With auto, a missing socket means no sink; with on, a failed probe still opens one.
    if (mode == JournalMode::Off || (mode == JournalMode::Auto && !platform::JournalSocketExists()))
        return nullptr;
    JournalSink::Options options;
    options.log = log;
    if (mode == JournalMode::On) {
        if (const auto reached = platform::ProbeJournal(); !reached) {
            std::fputs((server_messages::Line(server_messages::JournalUnreachable(reached.error().Describe())) + '\n')
                           .c_str(),
                       stderr);
            std::fflush(stderr);
            options.startFailing = true;
        }
    }
    return std::make_unique<JournalSink>(std::move(options));
}

JournalSink::Counts JournalSink::Totals() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->counts;
}

} // namespace convtaux
