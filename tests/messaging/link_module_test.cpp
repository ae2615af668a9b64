// The library's start-up as a program runs it, on a machine without a
// session bus: nothing fails, the server object stays empty, and reports go
// to the log file.

#include <convtaux/error_report_link.h>
#include "diagnostics/log_file.h"
#include <convtaux/status_code.h>
#include <convtaux/status_dispatch.h>
#include <convtaux/status_routines.h>
#include "diagnostics/task_list.h"
#include "diagnostics/task_list_module.h"
#include "messaging/slot_buffer/buffer_module.h"
#include "messaging/link/error_msg.h"
#include "messaging/link/link_module.h"
#include "platform/qt/automation.h"
#include <convtaux/message_handler.h>
#include "tests/diagnostics/task_list_test_peer.h"
#include "tests/platform/scoped_runtime_dir.h"
#include "tests/support/scoped_temp_folder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace convtaux {
namespace {

// Sets an environment variable for one scope, then puts back its old value, or unsets it if it had
// none.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : name_(name)
    {
        // The old value is copied because setenv may change what getenv's pointer refers to.
        if (const char *old = std::getenv(name))
            previous_ = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (previous_)
            ::setenv(name_, previous_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char *name_;
    std::optional<std::string> previous_;
};

TEST(LinkModuleStartUp, RunsInOrderWithoutBusAndLeavesTheLinkUnlinked)
{
    // A bus address at a path that does not exist, so automation finds no session bus.
    ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/convtaux-test-bus");
    testing::ScopedRuntimeDir runtime;   // the start-up tidies the user's folders
    int argc = 1;
    char name[] = "messaging_link_module_test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    std::vector<std::string> shown;
    platform::ScopedMessageHandler messages([&](const platform::MessageRequest &r) {
        shown.push_back(r.text);
        return platform::MessageAnswer::Ok;
    });
    // Set to true so the check further down shows that the error link's start-up turned it off.
    VGMsgHook = true;   // the error link's start-up turns it off

    // The start-ups run in the order a program runs them: buffer module, task list, automation,
    // link module, then the error link.
    InitSharedBufferModule();
    task_list_module::StartUp();
    EXPECT_TRUE(platform::InitAutomation());
    InitMessageLinkModule();
    InitErrorReportLink();

    EXPECT_EQ(BufferModuleRecord().ModuleName.View(), "U_BUFFER");
    EXPECT_EQ(BufferModuleRecord().Code, CodeByte(StatusCode::NoOutcomeYet));
    ASSERT_NE(VGLinkTask, nullptr);
    // The link module gets a task list of its own, apart from VGTask.
    EXPECT_NE(VGLinkTask, VGTask);
    EXPECT_TRUE(TCTaskListTestPeer::InitOk(*VGLinkTask));
    EXPECT_EQ(VGLinkTask->Err_().Enabled, 1);
    EXPECT_EQ(VGLinkTask->Err_().Err2File, 1);
    EXPECT_TRUE(VGMapServ.IsEmpty());
    // With no server, any call on the empty object throws.
    EXPECT_THROW(VGMapServ.Call("FReadFMapName", {1}), platform::AutomationError);
    // Looking again on an announcement finds no server either, quietly.
    EXPECT_NO_THROW(RetryMapServerIfEmpty());
    EXPECT_TRUE(VGMapServ.IsEmpty());

    EXPECT_FALSE(VGMsgHook);
    ASSERT_NE(VGErrorMsg, nullptr);
    EXPECT_EQ(CurrentErrorReportLink(), static_cast<ErrorReportLink *>(VGErrorMsg));
    EXPECT_TRUE(VGErrorMsg->Initialised_());
    EXPECT_EQ(VGErrorMsg->Mode_(), 0);
    // 100 items of 720 bytes, the record size the block tests lay out too.
    EXPECT_EQ(VGErrorMsg->ItemCount_(), 100);
    EXPECT_EQ(VGErrorMsg->TaskName_(), "U_ERROR");
    EXPECT_EQ(VGErrorMsg->Kind_(), 2);
    EXPECT_EQ(VGErrorMsg->RecSize_(), 720);
    EXPECT_NE(VGErrorMsg->PtPrivate_(), nullptr);
    EXPECT_FALSE(VGErrorMsg->IsLinked());
    EXPECT_EQ(VGErrorMsg->Buffer_().Err().Enabled, 0);
    // While unlinked, the link's buffer has no global memory and its error reporting is off.
    EXPECT_EQ(VGErrorMsg->Buffer_().PtGlobalMem_(), nullptr);

    // Once only.
    TCErrorMsg *link = VGErrorMsg;
    TCTaskList *tasks = VGLinkTask;
    // A second start-up must keep the objects the first one made.
    InitMessageLinkModule();
    InitErrorReportLink();
    EXPECT_EQ(VGErrorMsg, link);
    EXPECT_EQ(VGLinkTask, tasks);

    // A record for the error link goes to the log file while it is unlinked.
    {
        // Run in a temporary folder so that the log file lands there.
        testing::ScopedTempFolder folder;
        TPError rec{};
        PInitModuleErr(rec, "", "U_TEST");
        rec.Err2File = 0;
        FSetError(0, rec, 10, "to the log", 1);
        // One record of 720 bytes was written, so the report went to the log file and not to the
        // unlinked link.
        EXPECT_EQ(std::filesystem::file_size(LogFileName(rec)), 720u);
    }
    EXPECT_TRUE(shown.empty());

    FinalizeMessageLinkModule();
    EXPECT_TRUE(VGMapServ.IsEmpty());
    // Clears the current error report link that the start-up set, so nothing after this test
    // reports through it.
    SetCurrentErrorReportLink(nullptr);
}

} // namespace
} // namespace convtaux
