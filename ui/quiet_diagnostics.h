#pragma once

// What the toolkit prints by itself in normal use. The program's own choices (drawing
// without OpenGL) make the platform plugins say that they have no OpenGL, and the web
// engine describes its set-up at its start; neither is a fault, and a user who starts
// the program from a terminal should not see either. Nor does the accessibility bridge's
// remark that a screen reader asked about a place or object that is not there (the
// screen reader gets its answer). Everything else the toolkit says,
// warnings of real faults above all, still goes to standard error.

class QMessageLogContext;
class QString;

namespace pricelookup::ui {

// Installs a message handler in front of the current one that drops what
// is_expected_notice() names, and turns the web engine's diagnostics off unless the
// user set logging rules of their own (QT_LOGGING_RULES or QT_LOGGING_CONF). Called
// once, before the application object is made.
//   quiet_toolkit_diagnostics();
//   QApplication application(argc, argv);   // prints nothing about OpenGL
void quiet_toolkit_diagnostics();

// Whether a message only reports that OpenGL is off where the platform was told so
// (QT_XCB_GL_INTEGRATION=none on X11, QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none on
// Wayland), whoever told it.
//   ("default", "QXcbIntegration: Cannot create platform OpenGL context, ...") with
//   QT_XCB_GL_INTEGRATION=none -> true;  ("qt.qpa.wayland", "Wayland connection broke") -> false
// Also whether it is the web engine's notice at its start of a sandbox the user turned
// off or of no OpenGL where the program draws in software, unless the user set logging
// rules, and whether it is the accessibility bridge's remark on a question about nothing.
//   ("default", "Sandboxing disabled by user.") with QTWEBENGINE_DISABLE_SANDBOX=1 -> true
//   ("qt.accessibility.atspi", "Invalid index for tableInterface GetAccessibleAt ( -1 , 0 )")
//   -> true
bool is_expected_notice(const QMessageLogContext& context, const QString& text);

}  // namespace pricelookup::ui
