#include "ui/render_settings.h"

#include <QCoreApplication>
#include <QtGlobal>

#include "ui/wayland_buffers.h"

namespace pricelookup::ui {

bool software_scene_graph_chosen() {
    // The scene graph's backend set through the API would win over these variables,
    // so it is set only when the user named none.
    return !qEnvironmentVariableIsSet("QT_QUICK_BACKEND") &&
           !qEnvironmentVariableIsSet("QMLSCENE_DEVICE") &&
           !qEnvironmentVariableIsSet("QSG_RHI_BACKEND");
}

void use_software_rendering() {
    // The web engine shares its OpenGL contexts with the toolkit's: it asks for that
    // before the application object exists, which it cannot do itself when its library
    // is loaded later.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The web view's library sets the scene graph's software renderer itself, before its
    // first view: the program links no Qt Quick.
    if (!software_scene_graph_chosen()) return;
    // Nothing draws with OpenGL any more: the X11 platform need not load it.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
    // Nor the Wayland platform, where Qt allows it.
    use_shared_memory_buffers_on_wayland();
}

}  // namespace pricelookup::ui
