#include "ui/quiet_diagnostics.h"

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

#include "ui/render_settings.h"

namespace pricelookup::ui {
namespace {

QtMessageHandler next_handler = nullptr;

bool told(const char* variable, const char* value) {
    return qgetenv(variable) == value;
}

bool user_asked_for_diagnostics() {
    return qEnvironmentVariableIsSet("QT_LOGGING_RULES") ||
           qEnvironmentVariableIsSet("QT_LOGGING_CONF");
}

void drop_expected_notices(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg && is_expected_notice(context, text)) return;
    if (next_handler != nullptr) next_handler(type, context, text);
}

// Qt 6.8's accessibility bridge, answering a screen reader's question about a place or an
// object that is not there (a row past the end, a child index past the last, an object
// gone since the screen reader learnt of it): the screen reader gets no object or an
// error, as it should, and the bridge says so besides. What it says of a fault of its
// own (an object without the interface its role promises) is kept. Nor is it a fault
// that a screen reader listens for an event the bridge never sends (Orca 48 asks for
// "Window:Destroy:", which Qt 6.8 does not know).
bool is_remark_on_a_screen_readers_request(QLatin1String category, const QString& text) {
    if (category == QLatin1String("qt.accessibility.atspi")) {
        return text.startsWith(QLatin1String("Invalid index for tableInterface")) ||
               (text.startsWith(QLatin1String("AtSpiAdaptor::")) &&
                text.contains(QLatin1String(" No cell at index: "))) ||
               text.startsWith(QLatin1String("Could not find accessible on path: ")) ||
               text.startsWith(QLatin1String("Subscription string not handled: "));
    }
    if (category == QLatin1String("qt.accessibility.core")) {
        return text.startsWith(QLatin1String("Selection index ")) &&
               text.endsWith(QLatin1String(" out of range."));
    }
    return false;
}

// The web engine at its start, outside its own logging category: that its sandbox is off
// where the user turned it off (QTWEBENGINE_DISABLE_SANDBOX, which a session as root
// needs), and, where the program chose software drawing, that it found no OpenGL to draw
// with (Qt 6.4) or, looking for the GPU's vendor, could make neither an OpenGL nor a
// Vulkan device (Qt 6.8). They are said at every first picture; a user who set logging
// rules hears them.
bool is_web_engine_start_notice(QLatin1String category, const QString& text) {
    if (category != QLatin1String("default") || user_asked_for_diagnostics()) return false;
    const QString said = text.trimmed();
    if (said == QLatin1String("Sandboxing disabled by user.")) {
        return qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    }
    if (!software_scene_graph_chosen()) return false;
    return said == QLatin1String("No suitable graphics backend found") ||
           said == QLatin1String("QRhiGles2: Failed to create temporary context") ||
           said == QLatin1String("QRhiGles2: Failed to create context") ||
           said.startsWith(QLatin1String("Failed to create Vulkan instance: ")) ||
           said == QLatin1String("Failed to create platform Vulkan instance") ||
           said == QLatin1String("Unable to detect GPU vendor.");
}

}  // namespace

bool is_expected_notice(const QMessageLogContext& context, const QString& text) {
    const QLatin1String category(context.category != nullptr ? context.category : "default");
    // The X11 plugin says so when anything asks it for an OpenGL context or surface.
    if (told("QT_XCB_GL_INTEGRATION", "none") && category == QLatin1String("default") &&
        (text.startsWith(QLatin1String("QXcbIntegration: Cannot create platform OpenGL context")) ||
         text.startsWith(
             QLatin1String("QXcbIntegration: Cannot create platform offscreen surface")))) {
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
    return is_web_engine_start_notice(category, text) ||
           is_remark_on_a_screen_readers_request(category, text);
}

void quiet_toolkit_diagnostics() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    next_handler = qInstallMessageHandler(drop_expected_notices);
    // The web engine describes its OpenGL and sandbox set-up at every start.
    if (!user_asked_for_diagnostics()) {
        QLoggingCategory::setFilterRules(
            QStringLiteral("qt.webenginecontext.info=false\n"
                           "qt.webenginecontext.debug=false"));
    }
}

}  // namespace pricelookup::ui
