#include "ui/wayland_buffers.h"

#include <QLibraryInfo>
#include <QVersionNumber>
#include <QtGlobal>

namespace pricelookup::ui {

bool title_bar_without_buffer_integration() {
    // Checked in Qt's source and under weston and mutter: 6.8 draws it without, 6.4 does
    // not. The releases between were not checked, and keep the integration as 6.4 does. The
    // platform plugins come with the Qt they were built for: Qt's own version is theirs.
    return QLibraryInfo::version() >= QVersionNumber(6, 8);
}

void use_shared_memory_buffers_on_wayland() {
    if (qEnvironmentVariableIsSet("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION")) return;
    if (!title_bar_without_buffer_integration()) return;
    qputenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none");
}

}  // namespace pricelookup::ui
