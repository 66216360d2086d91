#include "app/qt_shell.h"

#include <QApplication>

#include "lifecycle/program_end.h"
#include "lifecycle/start_program.h"

namespace pricelookup::app {

QtShell::QtShell(lifecycle::ProgramPath path, FatalErrorBox fatal_error_box)
    : m_path(std::move(path)), m_fatal_error_box(std::move(fatal_error_box)) {}

bool QtShell::start_program(const std::string& path) {
    return lifecycle::start_program(path);
}

void QtShell::destroy_window() {
    if (m_window) m_window->deleteLater();
}

void QtShell::register_exit_cleanup(std::function<void()> routine) {
    m_exit_cleanup = std::move(routine);
}

void QtShell::set_main_window(QWidget* window) {
    m_window = window;
    QObject::connect(window, &QObject::destroyed, [this] {
        // The last window is gone: the event loop ends, and with it the program.
        if (m_event_loop_running) QCoreApplication::exit(lifecycle::exit_normal);
    });
}

void QtShell::shut_down(std::int32_t exit_code) {
    m_gate.raise();
    if (m_exit_cleanup) {
        auto routine = std::move(m_exit_cleanup);
        m_exit_cleanup = nullptr;  // forgotten after its single run
        routine();
    }
    m_ended = true;
    m_exit_code = exit_code;
}

void QtShell::leave_event_loop() {
    // Only a running loop is told to end: the toolkit remembers an exit asked for
    // outside any loop and would cut short every loop after it, a message box's too.
    if (m_event_loop_running) QCoreApplication::exit(m_exit_code);
}

void QtShell::end_program(std::int32_t exit_code) {
    if (!m_ended) shut_down(exit_code);
    leave_event_loop();
    throw lifecycle::ProgramEnd{m_exit_code};
}

void QtShell::report_fatal_error(std::int32_t code, std::string_view message) {
    m_gate.raise();
    if (m_ended) throw lifecycle::ProgramEnd{m_exit_code};
    m_ended = true;

    // Nothing may leave the report but its end: a box that cannot be shown (no
    // memory left, say) still ends the program with -1, with a line on standard error.
    try {
        m_fatal_error_box(code, message);  // the gate is raised: no handler runs meanwhile
    } catch (...) {
        write_fatal_error_line(code, message);
    }

    m_exit_cleanup = nullptr;  // forgotten without running
    m_exit_code = lifecycle::exit_fatal;
    leave_event_loop();
    throw lifecycle::ProgramEnd{lifecycle::exit_fatal};
}

std::int32_t QtShell::run_event_loop() {
    if (m_window && !m_ended) {
        m_event_loop_running = true;
        QApplication::exec();
        m_event_loop_running = false;
    }
    if (!m_ended) shut_down(lifecycle::exit_normal);
    return m_exit_code;
}

}  // namespace pricelookup::app
