#pragma once

// The program's life cycle on the toolkit: the event gate, the exit clean-up routine,
// the event loop and the three ways the program ends.

#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/fatal_error_box.h"
#include "lifecycle/event_gate.h"
#include "lifecycle/program_path.h"
#include "lifecycle/shell.h"

namespace pricelookup::app {

class QtShell final : public lifecycle::Shell {
  public:
    // Shows the run-time error box; the tests put one in its place that fails.
    using FatalErrorBox = std::function<void(std::int32_t code, std::string_view message)>;

    explicit QtShell(lifecycle::ProgramPath path,
                     FatalErrorBox fatal_error_box = show_fatal_error_box);

    std::string program_directory() const override { return m_path.directory; }
    std::string program_file_name() const override { return m_path.file_name; }
    bool start_program(const std::string& path) override;
    void destroy_window() override;
    [[noreturn]] void end_program(std::int32_t exit_code) override;
    [[noreturn]] void report_fatal_error(std::int32_t code, std::string_view message) override;
    bool has_ended() const override { return m_ended; }

    const lifecycle::EventGate& gate() const { return m_gate; }

    // The routine the shutdown sequence runs once; a fatal error forgets it unrun.
    void register_exit_cleanup(std::function<void()> routine);

    // The main window. Once the event loop runs, its destruction ends the loop.
    void set_main_window(QWidget* window);

    // Runs the event loop while the main window exists, then the shutdown sequence
    // unless the program has already ended; gives the exit code.
    std::int32_t run_event_loop();

    std::int32_t exit_code() const { return m_exit_code; }

  private:
    void shut_down(std::int32_t exit_code);
    void leave_event_loop();

    lifecycle::ProgramPath m_path;
    FatalErrorBox m_fatal_error_box;
    lifecycle::EventGate m_gate;
    std::function<void()> m_exit_cleanup;
    QPointer<QWidget> m_window;
    bool m_event_loop_running = false;
    bool m_ended = false;
    std::int32_t m_exit_code = lifecycle::exit_normal;
};

}  // namespace pricelookup::app
