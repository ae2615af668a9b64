/*
 * Tests check that ShowMessage and AskYesNoCancel hand a MessageRequest to the handler installed
 * by a ScopedMessageHandler. A plain message carries the title from SetApplicationTitle, while a
 * confirmation carries "Confirm", a question icon and Yes/No/Cancel buttons. Leaving a scope
 * brings back the handler installed before it, and with an empty handler a confirmation comes back
 * as Cancel.
 */
#include <convtaux/message_handler.h>

#include <gtest/gtest.h>

#include <vector>

namespace convtaux::platform {
namespace {

TEST(MessageBox, RequestsReachTheInstalledHandlerWithTitleAndButtons)
{
    std::vector<MessageRequest> seen;
    ScopedMessageHandler scoped([&](const MessageRequest &r) {
        seen.push_back(r);
        // The handler answers Ok only to Ok-button requests, so the Yes/No/Cancel question gets
        // No, which the test then expects back.
        return r.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
    });
    SetApplicationTitle("Titre");

    ShowMessage("Bye Bye");
    EXPECT_EQ(AskYesNoCancel("Enregistrer les modifications ?"), MessageAnswer::No);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, "Titre");
    EXPECT_EQ(seen[0].text, "Bye Bye");
    EXPECT_EQ(seen[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(seen[1].title, "Confirm");
    EXPECT_EQ(seen[1].icon, MessageIcon::Question);
    EXPECT_EQ(seen[1].buttons, MessageButtons::YesNoCancel);
    // Sets the title back so it does not carry into later tests.
    SetApplicationTitle("");
}

TEST(MessageBox, ScopedHandlerRestoresThePreviousOne)
{
    int outer = 0;
    ScopedMessageHandler first([&](const MessageRequest &) { ++outer; return MessageAnswer::Ok; });
    {
        ScopedMessageHandler second([](const MessageRequest &) { return MessageAnswer::Ok; });
        ShowMessage("inner");
    }
    ShowMessage("outer");
    // The count is 1 because "inner" went to the second handler, which was active then, and only
    // "outer" reached the first.
    EXPECT_EQ(outer, 1);
}

TEST(MessageBox, WithoutHandlerAConfirmationIsCancelled)
{
    // An empty MessageHandler installs no callback, so nothing is there to answer.
    ScopedMessageHandler none{MessageHandler{}};
    EXPECT_EQ(AskYesNoCancel("?"), MessageAnswer::Cancel);
}

} // namespace
} // namespace convtaux::platform
