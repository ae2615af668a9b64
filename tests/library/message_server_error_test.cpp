// The exception of the link calls that talk to the message server, as a
// program that sees the installed headers only catches it.  No session bus:
// no server can be reached.
#include <convtaux/error_msg.h>
#include <convtaux/message_link.h>
#include <convtaux/message_server_error.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// A receiver with its own record size (64) and message kind (7), so the test covers a subclass of
// TCGestMsg besides TCErrorMsg.
class OwnKindLink final : public convtaux::TCGestMsg {
public:
    std::uint16_t FRecSize() const override { return 64; }
    std::uint8_t FMsgKind() const override { return 7; }
};

struct ReceiverCase {
    const char *name;
    // Builds a fresh receiver for each run, so no state carries over between parameters.
    std::function<std::unique_ptr<convtaux::TCGestMsg>()> make;
};

class ReceiverWithoutServer : public testing::TestWithParam<ReceiverCase> {};

TEST_P(ReceiverWithoutServer, PInitMsgRaisesMessageServerError)
{
    const std::unique_ptr<convtaux::TCGestMsg> receiver = GetParam().make();
    // The process id in the name keeps two test processes from asking for the same block name.
    const std::string name = std::string("error_test_") + GetParam().name + "_" + std::to_string(getpid());
    std::string what;
    try {
        // With no server reachable, this must throw; if it returns normally, what stays empty and
        // the first check fails.
        receiver->PInitMsg(0, 0, 1, 1, 4, name);
    } catch (const convtaux::MessageServerError &error) {
        what = error.what();
    }
    // Runs whether or not the call threw.
    receiver->ReleaseBlockName();
    EXPECT_NE(what, "");
    EXPECT_NE(what.find("FNewFMapHandle"), std::string::npos) << what;
}

INSTANTIATE_TEST_SUITE_P(
    Links, ReceiverWithoutServer,
    testing::Values(ReceiverCase{"error_link", [] { return std::make_unique<convtaux::TCErrorMsg>(); }},
                    ReceiverCase{"own_kind", [] { return std::make_unique<OwnKindLink>(); }}),
    [](const testing::TestParamInfo<ReceiverCase> &param) { return std::string(param.param.name); });

TEST(MessageServerError, IsARuntimeErrorThatKeepsItsText)
{
    try {
        throw convtaux::MessageServerError("FReadFMapName failed");
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "FReadFMapName failed");
        EXPECT_NE(dynamic_cast<const convtaux::MessageServerError *>(&error), nullptr);
    }
}

} // namespace
