// convtaux: the converter program.  It reads no command line and no
// environment of its own; start-up runs in a fixed order of explicit calls.
#include <QApplication>

#include "converter/globale.h"
#include "converter/numbers/format_settings.h"
#include "converter/window/euro_window.h"
#include "converter/window/message_box_dialog.h"
#include "platform/message_box.h"

int main(int argc, char *argv[])
{
    // Qt gets the program name only: the program takes no arguments.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
    convtaux::platform::SetMessageHandler(convtaux::ShowMessageDialog);

    // 1. Number text module: separators from the user's locale (Qt has just
    //    applied the user's locale to the C library).
    convtaux::LoadFormatSettings();

    // 2.-6. Start-up of the diagnostics and messaging library modules
    //    (shared buffer, task list, automation support, message link, error
    //    module) goes here, in that order.

    // 7. Settings module: start values, then the settings file.
    convtaux::InitGlobale();

    // 8. Application title, the main window, the message loop.
    convtaux::platform::SetApplicationTitle("Convtaux for Windows 3.x or Win 95");
    convtaux::TEuro Euro;
    Euro.show();
    Euro.activateWindow();  // becomes the active window even with no window manager
    return application.exec();
}
