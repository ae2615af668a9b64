/*
 * Routes message requests to the handler installed by SetMessageHandler. With none installed, it
 * prints the title and text to standard error and answers Ok for an Ok-only request, else Cancel.
 * The application title is kept in a function-local static that ShowMessage uses.
 */
#include <convtaux/message_handler.h>

#include <cstdio>
#include <utility>

namespace convtaux::platform {
namespace {

MessageHandler &InstalledHandler()
{
    static MessageHandler handler;
    return handler;
}

std::string &TitleStorage()
{
    static std::string title;
    return title;
}

MessageAnswer DefaultAnswer(const MessageRequest &request)
{
    std::fprintf(stderr, "[%s] %s\n", request.title.c_str(), request.text.c_str());
    return request.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

} // namespace

MessageHandler SetMessageHandler(MessageHandler handler)
{
    // Returns the previous handler, so a caller can put it back later.
    return std::exchange(InstalledHandler(), std::move(handler));
}

MessageAnswer ShowMessageRequest(const MessageRequest &request)
{
    const MessageHandler &handler = InstalledHandler();
    return handler ? handler(request) : DefaultAnswer(request);
}

void SetApplicationTitle(std::string title) { TitleStorage() = std::move(title); }

const std::string &ApplicationTitle() { return TitleStorage(); }

void ShowMessage(const std::string &text, MessageIcon icon)
{
    ShowMessageRequest({ApplicationTitle(), text, icon, MessageButtons::Ok});
}

MessageAnswer AskYesNoCancel(const std::string &text)
{
    // Asks under the fixed title "Confirm", not the application title.
    return ShowMessageRequest({"Confirm", text, MessageIcon::Question, MessageButtons::YesNoCancel});
}

} // namespace convtaux::platform
