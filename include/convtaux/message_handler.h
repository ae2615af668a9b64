#pragma once
// The one way the program and its library put a modal message in front of the
// user.  The program installs a handler that shows a real dialog; tests install
// one that records the request and gives the answer they want; without a
// handler the message goes to standard error and the answer is the default.
//
//   ShowMessage("Bye Bye");                               // OK box, app title
//   auto a = AskYesNoCancel("Enregistrer les modifications ?");
//
// Handlers must not throw.

#include <convtaux/export.h>

#include <functional>
#include <string>

namespace convtaux::platform {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, YesNoCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel };

struct MessageRequest {
    std::string title;   // UTF-8
    std::string text;    // UTF-8, shown as it stands
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

using MessageHandler = std::function<MessageAnswer(const MessageRequest &)>;

// Installs `handler` (an empty one restores the standard-error default) and
// returns the handler that was installed before.
CONVTAUX_DIAGNOSTICS_EXPORT MessageHandler SetMessageHandler(MessageHandler handler);

// Hands the request to the installed handler and returns its answer.
CONVTAUX_DIAGNOSTICS_EXPORT MessageAnswer ShowMessageRequest(const MessageRequest &request);

// Title of the program's own message boxes.
CONVTAUX_DIAGNOSTICS_EXPORT void SetApplicationTitle(std::string title);
CONVTAUX_DIAGNOSTICS_EXPORT const std::string &ApplicationTitle();

// A message with an OK button, titled with the application title.
CONVTAUX_DIAGNOSTICS_EXPORT void ShowMessage(const std::string &text, MessageIcon icon = MessageIcon::None);

// The toolkit's standard confirmation: title "Confirm", question icon,
// Yes / No / Cancel.  Closing the box counts as Cancel.
CONVTAUX_DIAGNOSTICS_EXPORT MessageAnswer AskYesNoCancel(const std::string &text);

// Replaces the handler for the lifetime of the object (for tests).
class ScopedMessageHandler {
public:
    explicit ScopedMessageHandler(MessageHandler handler)
        : previous_(SetMessageHandler(std::move(handler))) {}
    ~ScopedMessageHandler() { SetMessageHandler(std::move(previous_)); }
    ScopedMessageHandler(const ScopedMessageHandler &) = delete;
    ScopedMessageHandler &operator=(const ScopedMessageHandler &) = delete;

private:
    MessageHandler previous_;
};

} // namespace convtaux::platform
