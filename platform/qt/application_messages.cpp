#include "platform/qt/application_messages.h"

#include <convtaux/message_handler.h>

#include <QSocketNotifier>

#include <exception>
#include <string>

#include <memory>
#include <utility>

#include <unistd.h>

namespace convtaux::platform {
namespace {

struct ApplicationQueue {
    std::unique_ptr<ThreadMessageQueue> queue;
    std::unique_ptr<QSocketNotifier> notifier;
    bool dispatching = false;
    // The notifier was switched off by a loop inside the hook (a modal box),
    // where the messages waiting would keep waking it.
    bool pausedInside = false;
};

ApplicationQueue &State()
{
    static ApplicationQueue state;
    return state;
}

ApplicationMessageHook &InstalledHook()
{
    static ApplicationMessageHook hook;
    return hook;
}

std::function<void()> &TakenHook()
{
    static std::function<void()> hook;
    return hook;
}

void Deliver(const ThreadMessage &posted)
{
    // Copy: the hook may replace itself while it runs.
    ApplicationMessageHook hook = InstalledHook();
    if (!hook)
        return;
    ThreadMessage message = posted;
    bool handled = false;
    // An error out of the hook ends up where the toolkit's event loop would
    // show it: a message box with the error's text and a full stop.
    try {
        hook(message, handled);
    } catch (const std::exception &error) {
        ShowMessage(std::string(error.what()) + ".", MessageIcon::Error);
    } catch (...) {
        ShowMessage("Unknown error.", MessageIcon::Error);
    }
}

} // namespace

ApplicationMessageHook SetApplicationMessageHook(ApplicationMessageHook hook)
{
    return std::exchange(InstalledHook(), std::move(hook));
}

void SetApplicationMessagesTakenHook(std::function<void()> done)
{
    TakenHook() = std::move(done);
}

std::size_t PumpApplicationMessages()
{
    ApplicationQueue &state = State();
    if (!state.queue)
        return 0;
    if (state.dispatching) {
        // Woken again from inside the hook: quiet until the hook is done.
        if (state.notifier && !state.pausedInside) {
            state.notifier->setEnabled(false);
            state.pausedInside = true;
        }
        return 0;
    }
    state.dispatching = true;
    const std::size_t count = state.queue->Drain(Deliver);
    if (state.notifier && state.pausedInside)
        state.notifier->setEnabled(true);
    state.pausedInside = false;
    state.dispatching = false;
    // A copy: the hook may replace itself while it runs.
    if (const std::function<void()> done = TakenHook(); count > 0 && done) {
        try {
            done();
        } catch (const std::exception &error) {
            ShowMessage(std::string(error.what()) + ".", MessageIcon::Error);
        } catch (...) {
            ShowMessage("Unknown error.", MessageIcon::Error);
        }
    }
    return count;
}

bool StartApplicationMessageQueue()
{
    ApplicationQueue &state = State();
    if (state.queue)
        return true;
    auto opened = ThreadMessageQueue::Open();
    if (!opened)
        return false;
    auto queue = std::make_unique<ThreadMessageQueue>(std::move(*opened));
    state.notifier = std::make_unique<QSocketNotifier>(queue->Descriptor(), QSocketNotifier::Read);
    state.queue = std::move(queue);
    QObject::connect(state.notifier.get(), &QSocketNotifier::activated,
                     [] { PumpApplicationMessages(); });
    return true;
}

void StopApplicationMessageQueue()
{
    ApplicationQueue &state = State();
    state.notifier.reset();
    state.queue.reset();
}

ThreadId ApplicationThreadId()
{
    const ApplicationQueue &state = State();
    return state.queue ? state.queue->Owner() : static_cast<ThreadId>(::getpid());
}

} // namespace convtaux::platform
