#pragma once
// The window's default error display.  Every call from Qt into a handler of
// the window (event filters, overridden events, signal connections) goes
// through RunHandler, so no exception ever unwinds through Qt: an error that
// escapes a handler is shown in a modal box (error icon, OK, application
// title) and the program goes on.
//
//   RunHandler([&] { throw ArithmeticError(ArithmeticFault::DivisionByZero); });
//   // shows "Floating point division by zero." and returns false
#include <exception>
#include <string>
#include <utility>

namespace convtaux {

// The message as the error box shows it: a full stop is added when the last
// character sorts after "." (so "...value" gets one, "Correct !" and "x." none).
//   MessageWithFullStop("abc") == "abc."    MessageWithFullStop("abc!") == "abc!"
std::string MessageWithFullStop(std::string message);

// Shows the error box for the exception; never throws.
void ShowHandlerError(const std::exception_ptr &error) noexcept;

// Runs `handler`; returns true when it finished, false when an error escaped
// it (and was shown).
template <typename Handler>
bool RunHandler(Handler &&handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        ShowHandlerError(std::current_exception());
        return false;
    }
}

} // namespace convtaux
