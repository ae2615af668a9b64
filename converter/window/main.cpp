// convtaux: the converter program.  It reads no command line and no
// environment of its own, apart from --version and --help, answered before
// anything starts; start-up runs in a fixed order of explicit calls.
#include <QApplication>

#include <cstdio>
#include <memory>

#include "converter/globale.h"
#include "converter/numbers/format_settings.h"
#include "converter/window/euro_window.h"
#include "converter/window/information_options.h"
#include "converter/window/message_box_dialog.h"
#include <convtaux/library_start_up.h>
#include "messaging/link/link_module.h"
#include "platform/qt/application_messages.h"
#include "platform/window_frame/close_key.h"
#include "platform/window_frame/fixed_window_state.h"
#include <convtaux/message_handler.h>
#include "platform/window_frame/wayland_exit.h"
#include "platform/window_frame/wayland_frame.h"

int main(int argc, char *argv[])
{
    if (const auto status = convtaux::AnswerInformationOption(argc, argv, stdout))
        return *status;

    // Qt gets the program name only: the program takes no arguments.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
    // The desktop matches the window to org.convtaux.Convtaux.desktop by it
    // (the Wayland app id; on X11 the class "convtaux" does it).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.convtaux.Convtaux"));
    convtaux::platform::SetMessageHandler(convtaux::ShowMessageDialog);
    convtaux::platform::CloseActiveWindowOnAltF4();

    // 1. Number text module: the separators of the desktop's locale (Qt has
    //    just applied the user's locale to the C library); the window reads
    //    them again when the locale changes.
    const convtaux::NumberFormat format = convtaux::ReadLocaleNumberFormat();

    // 2.-6. The library: shared buffer module, task list module, automation
    //    support, message link module, error module.
    convtaux::StartLibraryModules();

    // 7. Settings module: start values, then the settings file.
    convtaux::InitGlobale(format);

    // 8. Application title, the main window, the message loop.
    convtaux::platform::SetApplicationTitle("Convtaux for Windows 3.x or Win 95");
    int status = 0;
    {
        //    On Wayland without the desktop's frames the window gets a frame
        //    of the program's own; a fixed window never takes the maximised
        //    or full-screen state.
        std::unique_ptr<QWidget> frame;  // destroyed after Euro, which it holds
        convtaux::TEuro Euro(convtaux::Globale(), format);
        frame = convtaux::platform::FrameOnWayland(&Euro);
        QWidget &shown = frame ? *frame : Euro;
        convtaux::platform::KeepWindowStateNormal(&shown);
        shown.show();
        Euro.activateWindow();  // becomes the active window even with no window manager
        convtaux::platform::StartApplicationMessageQueue();
        status = application.exec();

        // Modules finish in the reverse order; only the message link
        // releases anything (the server object).
        convtaux::platform::StopApplicationMessageQueue();
        convtaux::FinalizeMessageLinkModule();
    }
    // Everything is written and the windows are gone: on Wayland the
    // process ends here rather than risk the display connection's teardown.
    convtaux::platform::EndBeforeWaylandTeardown(status);
    return status;
}
