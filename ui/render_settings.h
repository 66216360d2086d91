#pragma once

// How the window and the preview pane draw. Without a GPU (most of this program's
// machines, every virtual desktop) OpenGL runs on a software rasteriser: it loads tens
// of MiB of driver, makes the web engine set GL up only to fall back to software, and
// makes Qt rebuild the main window's native window when the pane's web view comes
// (a black frame and a new window id). Qt Quick's own software renderer, which the web
// view draws through, does the same work without any of that.

namespace pricelookup::ui {

// Whether the scene graph draws with its software renderer: the user named none of
// QT_QUICK_BACKEND, QMLSCENE_DEVICE and QSG_RHI_BACKEND.
//   (nothing set) -> true;  QSG_RHI_BACKEND=opengl -> false
bool software_scene_graph_chosen();

// Lets the web engine share the toolkit's OpenGL contexts, as it asks of a program
// that starts it (Qt::AA_ShareOpenGLContexts), and chooses software rendering, unless
// the user chose otherwise: Qt Quick's software
// renderer when none of QT_QUICK_BACKEND, QMLSCENE_DEVICE and QSG_RHI_BACKEND is set,
// and then no OpenGL on X11 (QT_XCB_GL_INTEGRATION=none) unless that is set, nor on
// Wayland where Qt allows it (use_shared_memory_buffers_on_wayland()). Must be called
// before the application object exists.
//   (nothing set)                    -> software renderer, QT_XCB_GL_INTEGRATION=none
//   QSG_RHI_BACKEND=opengl           -> nothing changed
//   QT_XCB_GL_INTEGRATION=xcb_egl    -> software renderer, xcb_egl kept
void use_software_rendering();

}  // namespace pricelookup::ui
