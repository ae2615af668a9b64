#include "platform/posix/line_output.h"

#include "platform/posix/file_io.h"

#include <csignal>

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
    std::deque<std::string> lines;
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

void WriteLines(const std::shared_ptr<LineOutput::State> &state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return state->stop || !state->lines.empty(); });
        if (state->lines.empty())
            return;
        std::string text;
        if (state->droppedUntold > 0) {
            text = "(" + std::to_string(state->droppedUntold) + " lines dropped)\n";
            state->droppedUntold = 0;
        }
        // Every line waiting goes out with one write (the first whole).
        do {
            text += state->lines.front();
            state->lines.pop_front();
        } while (!state->lines.empty() && text.size() + state->lines.front().size() <= kLinesPerWrite);
        state->writing = true;
        lock.unlock();
        const bool written = static_cast<bool>(WriteAll(state->fd, text));
        lock.lock();
        state->writing = false;
        if (!written) {
            state->broken = true;
            state->dropped += state->lines.size();
            state->lines.clear();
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
    std::thread(WriteLines, state_).detach();
}

LineOutput::~LineOutput()
{
    std::unique_lock lock(state_->mutex);
    state_->stop = true;
    state_->changed.notify_all();
    // The thread keeps the state; a reader that never drains leaves it waiting.
    state_->changed.wait_for(lock, kLastLinesPatience,
                             [&] { return state_->lines.empty() && !state_->writing; });
}

void LineOutput::Write(std::string line)
{
    const std::lock_guard lock(state_->mutex);
    if (state_->broken || state_->lines.size() >= state_->capacity) {
        ++state_->dropped;
        state_->droppedUntold += !state_->broken;
        return;
    }
    state_->lines.push_back(std::move(line) + "\n");
    state_->changed.notify_all();
}

std::uint64_t LineOutput::Dropped() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->dropped;
}

} // namespace convtaux::platform
