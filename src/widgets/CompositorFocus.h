#pragma once
// What the window asks of a Wayland compositor beyond the toolkit: Qt's own connection to it, and a dialog's
// hand-back of the keyboard focus. Elsewhere these do nothing.

class QWidget;
struct wl_display;

namespace CompositorFocus {

// Qt's connection to the Wayland compositor, or nullptr when the program does not run on Wayland.
wl_display *qtWaylandConnection();

// Called after a modal dialog closed over `window`: returns once the compositor has given the keyboard back
// to `window` and answered the activation Qt asks for on that focus change, at most half a second later.
//
// Qt asks the compositor to activate a window whenever the focus moves in it (xdg-activation), and the answer
// comes a round trip later. A box opened right after a dialog would otherwise take the focus first, and the
// late activation of the window below then marks that window as wanting attention (sway draws its title red)
// all the while the box is shown. GTK asks nothing on a focus change, and its windows are never marked.
void awaitFocusBack(QWidget *window);

} // namespace CompositorFocus
