/*
 * Answers whether the desktop frames the program's windows. Every non-Wayland platform answers
 * yes; on Wayland the answer is whether the compositor announces the decoration manager global,
 * asked once over a separate connection and then cached.
 */
#include "platform/window_frame/desktop_frames.h"

#include <QGuiApplication>
#include <wayland-client-core.h>
#include <wayland-client-protocol.h>

#include <cstring>

namespace convtaux::platform {
namespace {

constexpr char kDecorationManager[] = "zxdg_decoration_manager_v1";

void GlobalAnnounced(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    if (std::strcmp(interface, kDecorationManager) == 0)
        *static_cast<bool *>(data) = true;
}

void GlobalRemoved(void *, wl_registry *, uint32_t) {}

// A connection of its own, so that nothing of Qt's is touched.
bool CompositorOffersDecorations()
{
    wl_display *display = wl_display_connect(nullptr);
    // A failed connection counts as no decorations, so the program then draws its own frames.
    if (!display)
        return false;
    bool offered = false;
    static const wl_registry_listener listener{GlobalAnnounced, GlobalRemoved};
    wl_registry *registry = wl_display_get_registry(display);
    // The roundtrip makes the compositor send its whole list of globals, each passing through
    // GlobalAnnounced, which sets `offered` when the name matches.
    if (registry && wl_registry_add_listener(registry, &listener, &offered) == 0)
        wl_display_roundtrip(display);
    if (registry)
        wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return offered;
}

} // namespace

bool DesktopDrawsFrames()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    static const bool offered = CompositorOffersDecorations();
    return offered;
}

} // namespace convtaux::platform
