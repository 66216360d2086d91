#pragma once

// How windows hand their pixels to a Wayland compositor. The window and the pane draw in
// software, so shared-memory buffers are all they need; Qt's Wayland plugin would
// otherwise start EGL for its client buffer integration as soon as anything asks for an
// OpenGL context (the web engine's shared context at start), and EGL loads Mesa's
// software driver and LLVM: 60 to 80 MiB more than the same window on X11.

namespace pricelookup::ui {

// Tells Qt's Wayland plugin to use no client buffer integration
// (QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none) unless the user set one, and only where the
// plugin still draws its own title bar without one: Qt 6.4 draws it only with an
// integration, so there the integration stays (a window without close box and title bar
// would cost the user more than the memory). Must be called before the application
// object exists. Nothing else reads the variable: on X11 it changes nothing.
//   (nothing set, Qt 6.8)                          -> QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none
//   (nothing set, Qt 6.4)                          -> nothing changed
//   QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=wayland-egl -> nothing changed
void use_shared_memory_buffers_on_wayland();

// Whether Qt's Wayland plugin draws its title bar also without a client buffer
// integration: Qt 6.8 does; Qt 6.4 draws it only when it has a valid integration.
//   title_bar_without_buffer_integration()   // false on Qt 6.4, true on Qt 6.8
bool title_bar_without_buffer_integration();

}  // namespace pricelookup::ui
