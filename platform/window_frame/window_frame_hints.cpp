/*
 * Writes an X11 window's _MOTIF_WM_HINTS property directly over xcb, replacing what Qt wrote:
 * move, minimise and close are allowed, and border, title, menu and minimise button are drawn. It
 * does nothing when there is no native window, no X11 connection, or no reply to the atom request.
 */
#include "platform/window_frame/window_frame_hints.h"

#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace convtaux::platform {
namespace {

// The Motif hints: flags, functions, decorations, input mode, status.
enum : std::uint32_t {
    kHintsFunctions = 1,
    kHintsDecorations = 2,
    kFunctionMove = 4,
    kFunctionMinimize = 8,
    kFunctionClose = 32,
    kDecorBorder = 2,
    kDecorTitle = 8,
    kDecorMenu = 16,
    kDecorMinimize = 32,
};

} // namespace

void SetFixedDialogFrame(QWindow *window)
{
    if (!window || !window->handle())
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    constexpr char kName[] = "_MOTIF_WM_HINTS";
    // With only_if_exists set to 0, the server creates the atom if it lacks one. xcb allocates the
    // reply with malloc, so it is freed right after its atom is read.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(kName), kName), nullptr);
    if (!reply)
        return;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    const std::uint32_t hints[5] = {kHintsFunctions | kHintsDecorations,
                                    kFunctionMove | kFunctionMinimize | kFunctionClose,
                                    kDecorBorder | kDecorTitle | kDecorMenu | kDecorMinimize, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), atom,
                        atom, 32, 5, hints);
    xcb_flush(connection);
}

} // namespace convtaux::platform
