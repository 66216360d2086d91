#include "ui/render_settings.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtGlobal>

#include "ui/wayland_buffers.h"

namespace pricelookup::ui {

void use_software_rendering() {
    // The scene graph's backend set through the API would win over these variables,
    // so it is set only when the user named none.
    const bool user_chose_renderer = qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ||
                                     qEnvironmentVariableIsSet("QMLSCENE_DEVICE") ||
                                     qEnvironmentVariableIsSet("QSG_RHI_BACKEND");
    if (user_chose_renderer) return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Nothing draws with OpenGL any more: the X11 platform need not load it.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
    // Nor the Wayland platform, where Qt allows it.
    use_shared_memory_buffers_on_wayland();
}

}  // namespace pricelookup::ui
