// Which of the toolkit's messages the program keeps off standard error: only those that
// report OpenGL being off where the platform was told so, and the accessibility bridge's
// remarks on a screen reader's questions about nothing; nothing else, and nothing of the
// kind when the platform was not told so.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <string>

#include "ui/quiet_diagnostics.h"

namespace pricelookup::ui {
namespace {

// Holds one message and the environment it is judged in: the two graphics-integration variables,
// the category and text passed to is_expected_notice, and whether the message should be dropped.
// settings defaults to empty, so most cases set nothing more.
struct Case {
    const char* name;
    const char* xcb_gl;      // QT_XCB_GL_INTEGRATION, nullptr for unset
    const char* wayland_gl;  // QT_WAYLAND_CLIENT_BUFFER_INTEGRATION, nullptr for unset
    const char* category;
    const char* text;
    bool dropped;
    // Other variables set for the case, "NAME=VALUE;NAME=VALUE"; every other one the
    // rules read is unset.
    const char* settings = "";
};

// Every variable listed here is unset before each case. That way a value left by an earlier case,
// or by the shell running the tests, cannot change the result. A case sets the variables it needs
// through settings.
constexpr const char* other_variables[] = {"QTWEBENGINE_DISABLE_SANDBOX",
                                           "QSG_RHI_BACKEND",
                                           "QT_QUICK_BACKEND",
                                           "QMLSCENE_DEVICE",
                                           "QT_LOGGING_RULES",
                                           "QT_LOGGING_CONF"};

// Shared by the cases showing that this exact text is dropped only when QT_XCB_GL_INTEGRATION is
// none and the category is default.
constexpr const char* xcb_notice =
    "QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL are enabled";

// Cases mostly come in groups: a notice that is dropped, then the same or similar text with the
// environment, category or wording changed so that it must pass. For example, the sandbox notice
// is dropped with QTWEBENGINE_DISABLE_SANDBOX=1, kept without it, and kept again once
// QT_LOGGING_RULES is also set. Names must be unique and valid test names, since the instantiation
// below uses them.
const Case cases[] = {
    {"XcbNoticeWithOpenGlOff", "none", nullptr, "default", xcb_notice, true},
    {"XcbNoticeWithAnotherIntegration", "xcb_egl", nullptr, "default", xcb_notice, false},
    {"XcbNoticeWithNothingSet", nullptr, nullptr, "default", xcb_notice, false},
    {"XcbOffscreenSurfaceNoticeWithOpenGlOff", "none", nullptr, "default",
     "QXcbIntegration: Cannot create platform offscreen surface, neither GLX nor EGL are enabled",
     true},
    {"XcbOffscreenSurfaceNoticeWithNothingSet", nullptr, nullptr, "default",
     "QXcbIntegration: Cannot create platform offscreen surface, neither GLX nor EGL are enabled",
     false},
    {"XcbNoticeInAnotherCategory", "none", nullptr, "qt.qpa.xcb", xcb_notice, false},
    {"OtherXcbWarning", "none", nullptr, "qt.qpa.xcb", "QXcbConnection: XCB error: 3 (BadWindow)",
     false},
    {"WaylandMissingIntegration", nullptr, "none", "qt.qpa.wayland",
     "Failed to load client buffer integration: \"none\"", true},
    {"WaylandIntegrationList", nullptr, "none", "qt.qpa.wayland",
     "Available client buffer integrations: QList(\"wayland-egl\")", true},
    {"WaylandMissingIntegrationOfAnotherName", nullptr, "wayland-egl", "qt.qpa.wayland",
     "Failed to load client buffer integration: \"wayland-egl\"", false},
    {"WaylandProtocolError", nullptr, "none", "qt.qpa.wayland",
     "The Wayland connection experienced a fatal error: Protocol error", false},
    {"WaylandTextInputLeaveForAGoneSurface", nullptr, nullptr, "qt.qpa.wayland.textinput",
     "virtual void QtWaylandClient::QWaylandTextInputv3::zwp_text_input_v3_leave(wl_surface*) "
     "Got leave event for surface 0x0 focused surface 0x5578ab263840",
     true},
    {"WaylandTextInputOtherWarning", nullptr, nullptr, "qt.qpa.wayland.textinput",
     "Got enter event for surface 0x0", false},
    {"PlainWarning", "none", "none", "default", "QWidget::setLayout: Attempting to set QLayout",
     false},
    {"ScreenReaderAskedForACellOutsideTheTable", nullptr, nullptr, "qt.accessibility.atspi",
     "Invalid index for tableInterface GetAccessibleAt ( -1 , 0 )", true},
    {"ScreenReaderAskedForAChildPastTheEnd", nullptr, nullptr, "qt.accessibility.atspi",
     "AtSpiAdaptor::\"GetRowAtIndex\" No cell at index: 1000000 "
     "QAccessibleTable(0x55d0c8a0 name=\"list\")",
     true},
    {"ScreenReaderAskedForAGoneObject", nullptr, nullptr, "qt.accessibility.atspi",
     "Could not find accessible on path: \"/org/a11y/atspi/accessible/2147483695\"", true},
    {"ScreenReaderAskedForASelectionPastTheEnd", nullptr, nullptr, "qt.accessibility.core",
     "Selection index 1000000 out of range.", true},
    {"ScreenReaderListensForAnEventNeverSent", nullptr, nullptr, "qt.accessibility.atspi",
     "Subscription string not handled: \"Window:Destroy:\"", true},
    {"BridgeObjectWithoutItsInterface", nullptr, nullptr, "qt.accessibility.atspi",
     "Could not find table cell interface for: \"/org/a11y/atspi/accessible/12\"", false},
    {"InvalidIndexRemarkInAnotherCategory", nullptr, nullptr, "default",
     "Invalid index for tableInterface GetAccessibleAt ( -1 , 0 )", false},
    {"EngineSandboxOffAsTheUserSet", nullptr, nullptr, "default", "Sandboxing disabled by user.",
     true, "QTWEBENGINE_DISABLE_SANDBOX=1"},
    {"EngineSandboxOffWithoutTheUsersSetting", nullptr, nullptr, "default",
     "Sandboxing disabled by user.", false},
    {"EngineSandboxOffWithTheUsersLoggingRules", nullptr, nullptr, "default",
     "Sandboxing disabled by user.", false,
     "QTWEBENGINE_DISABLE_SANDBOX=1;QT_LOGGING_RULES=qt.webenginecontext.debug=true"},
    {"EngineWithoutOpenGlWhereTheProgramDrawsInSoftware", nullptr, nullptr, "default",
     "No suitable graphics backend found\n", true},
    {"EngineWithoutOpenGlWhereTheUserChoseIt", nullptr, nullptr, "default",
     "No suitable graphics backend found", false, "QSG_RHI_BACKEND=opengl"},
    {"EngineWithoutOpenGlWithTheUsersLoggingConfiguration", nullptr, nullptr, "default",
     "No suitable graphics backend found", false, "QT_LOGGING_CONF=/etc/qt-logging.ini"},
    {"EngineGpuProbeOpenGlWhereTheProgramDrawsInSoftware", nullptr, nullptr, "default",
     "QRhiGles2: Failed to create temporary context", true},
    {"EngineGpuProbeVulkanWhereTheProgramDrawsInSoftware", nullptr, nullptr, "default",
     "Failed to create Vulkan instance: -9", true},
    {"EngineGpuProbeVendorWhereTheProgramDrawsInSoftware", nullptr, nullptr, "default",
     "Unable to detect GPU vendor.", true},
    {"EngineGpuProbeOpenGlWhereTheUserChoseOpenGl", nullptr, nullptr, "default",
     "QRhiGles2: Failed to create context", false, "QT_QUICK_BACKEND=rhi"},
    {"EngineGpuProbeVulkanWithTheUsersLoggingRules", nullptr, nullptr, "default",
     "Failed to create platform Vulkan instance", false, "QT_LOGGING_RULES=*.debug=false"},
    {"EngineOtherStartWarning", nullptr, nullptr, "default",
     "No suitable graphics backend found for Vulkan", false, "QTWEBENGINE_DISABLE_SANDBOX=1"},
};

class QuietDiagnostics : public ::testing::TestWithParam<Case> {
  protected:
    // setenv's last argument of 1 overwrites an existing value. A null value unsets the variable
    // instead, matching the nullptr-for-unset convention of the Case fields.
    static void set(const char* variable, const char* value) {
        if (value == nullptr) {
            ::unsetenv(variable);
        } else {
            ::setenv(variable, value, 1);
        }
    }
};

// The environment is rebuilt in full before each call, because all cases run in one process and
// setenv changes persist from one case to the next.
TEST_P(QuietDiagnostics, DropsOnlyExpectedNotices) {
    const Case& c = GetParam();
    set("QT_XCB_GL_INTEGRATION", c.xcb_gl);
    set("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", c.wayland_gl);
    for (const char* variable : other_variables) set(variable, nullptr);
    const std::string settings = c.settings;
    // Splits settings on ';' and each piece at its first '='. For example,
    // "QTWEBENGINE_DISABLE_SANDBOX=1;QT_LOGGING_RULES=qt.webenginecontext.debug=true" sets two
    // variables, and the second gets the value "qt.webenginecontext.debug=true" because only the
    // first '=' separates name from value. An empty string skips the loop. After the last piece,
    // start becomes size()+1, which ends the loop.
    for (std::size_t start = 0; start < settings.size();) {
        std::size_t end = settings.find(';', start);
        if (end == std::string::npos) end = settings.size();
        const std::string setting = settings.substr(start, end - start);
        const std::size_t equals = setting.find('=');
        set(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str());
        start = end + 1;
    }
    // Only the category is filled in; the file, line and function are null and zero. The outcome
    // therefore rests on the category, the text and the environment alone.
    const QMessageLogContext context(nullptr, 0, nullptr, c.category);
    EXPECT_EQ(is_expected_notice(context, QString::fromUtf8(c.text)), c.dropped);
}

// The name function turns each Case's name into the test's parameter name, so a failure reports,
// for example, Messages/QuietDiagnostics.DropsOnlyExpectedNotices/PlainWarning. GoogleTest
// requires these names to be unique and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Messages, QuietDiagnostics, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace pricelookup::ui
