#include "platform/posix/line_output.h"

#include "platform/posix/file_io.h"

#include <csignal>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace convtaux::platform {

struct LineOutput::State {
    int fd = -1;
    std::size_t capacity = 0;
    std::mutex mutex;
    std::condition_variable changed;
    // Lines queued together, each chunk with its number of lines.
    struct Chunk {
        std::string text;
        std::size_t lines = 0;
    };
    std::deque<Chunk> chunks;
    std::size_t queuedLines = 0;
    std::uint64_t dropped = 0;
    std::uint64_t droppedUntold = 0;
    bool writing = false;
    bool broken = false;
    bool stop = false;
};

namespace {

constexpr std::chrono::milliseconds kLastLinesPatience{500};
// Bytes of lines that one write takes at most (unless one line is longer).
constexpr std::size_t kLinesPerWrite = 64 * 1024;

void WriteQueuedLines(const std::shared_ptr<LineOutput::State> &state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return state->stop || !state->chunks.empty(); });
        if (state->chunks.empty())
            return;
        std::string text;
        if (state->droppedUntold > 0) {
            text = "(" + std::to_string(state->droppedUntold) + " lines dropped)\n";
            state->droppedUntold = 0;
        }
        // Every line waiting goes out with one write (the first chunk whole).
        do {
            text += state->chunks.front().text;
            state->queuedLines -= state->chunks.front().lines;
            state->chunks.pop_front();
        } while (!state->chunks.empty() && text.size() + state->chunks.front().text.size() <= kLinesPerWrite);
        state->writing = true;
        lock.unlock();
        const bool written = static_cast<bool>(WriteAll(state->fd, text));
        lock.lock();
        state->writing = false;
        if (!written) {
            state->broken = true;
            state->dropped += state->queuedLines;
            state->chunks.clear();
            state->queuedLines = 0;
        }
        state->changed.notify_all();
    }
}

} // namespace

void IgnoreBrokenPipe()
{
    std::signal(SIGPIPE, SIG_IGN);
}

LineOutput::LineOutput(int fd, std::size_t capacity) : state_(std::make_shared<State>())
{
    state_->fd = fd;
    state_->capacity = capacity;
    std::thread(WriteQueuedLines, state_).detach();
}

LineOutput::~LineOutput()
{
    std::unique_lock lock(state_->mutex);
    state_->stop = true;
    state_->changed.notify_all();
    // The thread keeps the state; a reader that never drains leaves it waiting.
    state_->changed.wait_for(lock, kLastLinesPatience,
                             [&] { return state_->chunks.empty() && !state_->writing; });
}

void LineOutput::Write(std::string line)
{
    std::vector<std::string> one;
    one.push_back(std::move(line));
    WriteLines(std::move(one));
}

void LineOutput::WriteLines(std::vector<std::string> lines)
{
    // Joined before the lock is taken, as far as they may fit.
    LineOutput::State::Chunk chunk;
    for (const std::string &line : lines)
        chunk.text += line + "\n";
    const std::lock_guard lock(state_->mutex);
    const std::size_t room = state_->broken ? 0 : state_->capacity - std::min(state_->capacity, state_->queuedLines);
    if (lines.size() > room) {
        // Only the first ones fit.
        chunk.text.clear();
        for (std::size_t i = 0; i < room; ++i)
            chunk.text += lines[i] + "\n";
        state_->dropped += lines.size() - room;
        state_->droppedUntold += state_->broken ? 0 : lines.size() - room;
    }
    chunk.lines = std::min(room, lines.size());
    if (chunk.lines == 0)
        return;
    const bool wasEmpty = state_->chunks.empty();
    state_->queuedLines += chunk.lines;
    state_->chunks.push_back(std::move(chunk));
    // The thread waits only for an empty queue, or for the end.
    if (wasEmpty)
        state_->changed.notify_all();
}

std::uint64_t LineOutput::Dropped() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->dropped;
}

} // namespace convtaux::platform
