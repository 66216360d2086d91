#include "ui/quiet_diagnostics.h"

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

namespace pricelookup::ui {
namespace {

QtMessageHandler next_handler = nullptr;

bool told(const char* variable, const char* value) {
    return qgetenv(variable) == value;
}

void drop_expected_notices(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg && is_expected_notice(context, text)) return;
    if (next_handler != nullptr) next_handler(type, context, text);
}

}  // namespace

bool is_expected_notice(const QMessageLogContext& context, const QString& text) {
    const QLatin1String category(context.category != nullptr ? context.category : "default");
    // The X11 plugin says so when anything asks it for an OpenGL context.
    if (told("QT_XCB_GL_INTEGRATION", "none") && category == QLatin1String("default") &&
        text.startsWith(QLatin1String("QXcbIntegration: Cannot create platform OpenGL context"))) {
        return true;
    }
    // The Wayland plugin finds no integration of that name, and lists the ones it has.
    if (told("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none") &&
        category == QLatin1String("qt.qpa.wayland") &&
        (text.startsWith(QLatin1String("Failed to load client buffer integration")) ||
         text.startsWith(QLatin1String("Available client buffer integrations")))) {
        return true;
    }
    // Qt 6.8's text input on Wayland, when the compositor takes the keyboard from a
    // surface that is already gone (a message box just closed): nothing is lost.
    if (category == QLatin1String("qt.qpa.wayland.textinput") &&
        text.contains(QLatin1String("Got leave event for surface 0x0"))) {
        return true;
    }
    return false;
}

void quiet_toolkit_diagnostics() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    next_handler = qInstallMessageHandler(drop_expected_notices);
    // The web engine describes its OpenGL and sandbox set-up at every start.
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES") &&
        !qEnvironmentVariableIsSet("QT_LOGGING_CONF")) {
        QLoggingCategory::setFilterRules(
            QStringLiteral("qt.webenginecontext.info=false\n"
                           "qt.webenginecontext.debug=false"));
    }
}

}  // namespace pricelookup::ui
