/*
 * On Wayland, flushes all C streams and ends the process at once with `status`; elsewhere it just
 * returns.
 */
#include "platform/window_frame/wayland_exit.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace convtaux::platform {

void EndBeforeWaylandTeardown(int status)
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace convtaux::platform
