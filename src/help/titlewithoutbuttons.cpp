// SPDX-License-Identifier: GPL-3.0-or-later
#include "help/titlewithoutbuttons.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef PELORIX_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <xcb/xcb.h>
#endif

namespace pelorix {

void titleWithoutButtons(QWidget* window)
{
#ifdef PELORIX_HAVE_XCB
    // Qt's flags leave the window manager free to offer every function (so a close button)
    // unless some button is asked for; the Motif hints say "move only" outright.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return;
    }
    const char name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (!atom) {
        return;
    }
    constexpr std::uint32_t functionsGiven = 1, decorationsGiven = 2;
    constexpr std::uint32_t moveOnly = 4;
    constexpr std::uint32_t borderAndTitle = 2 | 8;
    const std::array<std::uint32_t, 5> hints { functionsGiven | decorationsGiven, moveOnly,
        borderAndTitle, 0, 0 };
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()),
        atom->atom, atom->atom, 32, hints.size(), hints.data());
    xcb_flush(connection);
    std::free(atom);
#else
    Q_UNUSED(window);
#endif
}

} // namespace pelorix
