/*
 * Turns an exception that escaped a window handler into a modal error box. The exception is
 * rethrown to get its text; any exception not derived from std::exception gets a fixed message
 * instead. The text then gets its closing full stop.
 */
#include "converter/window/handler_guard.h"

#include <convtaux/message_handler.h>
#include "converter/window/window_messages.h"

namespace convtaux {

std::string MessageWithFullStop(std::string message)
{
    // The cast to unsigned char makes UTF-8 bytes (0x80 and above) also count as sorting after the
    // full stop.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    return message;
}

void ShowHandlerError(const std::exception_ptr &error) noexcept
{
    try {
        std::string message;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            message = e.what();
        } catch (...) {
            message = window_messages::kUnknownException;
        }
        platform::ShowMessage(MessageWithFullStop(std::move(message)), platform::MessageIcon::Error);
    } catch (...) {
        // Nothing better can be done: the box itself failed.
    }
}

} // namespace convtaux
