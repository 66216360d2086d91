#include "app/program.h"

#include <QApplication>

#include "app/catalogue_host.h"
#include "app/desktop_id.h"
#include "app/desktop_look.h"
#include "app/display_check.h"
#include "app/fatal_backstops.h"
#include "app/fatal_error_box.h"
#include "app/qt_shell.h"
#include "app/termination_signals.h"
#include "app/wired_window.h"
#include "gbk/gbk_codec.h"
#include "lifecycle/fatal_error_message.h"
#include "lifecycle/program_end.h"
#include "lifecycle/program_path.h"
#include "search/page_source.h"
#include "search/query_address.h"
#include "search/search_state.h"
#include "ui/address_space.h"
#include "ui/main_window.h"
#include "ui/quiet_diagnostics.h"
#include "ui/render_settings.h"

namespace pricelookup::app {
namespace {

// The address space the program maps between here and its event loop, beyond its
// libraries: the toolkit, its threads, the X connection, fonts and the window. About
// 50 MiB on Debian 12 with Qt 6.4; the rest is a margin for other releases and desktops.
// Under a limit that leaves less, the toolkit would hang or crash half-way through.
constexpr std::size_t start_address_space = std::size_t{128} << 20;

}  // namespace

std::int32_t run_program(const ProgramHooks& hooks) {
    install_fatal_backstops();
    // Nothing of the toolkit is started yet, so neither box nor window can be shown.
    if (!ui::address_space_available(start_address_space)) {
        write_fatal_error_line(0, lifecycle::allocation_failure_message(start_address_space));
        return lifecycle::exit_fatal;
    }
    // The program directory becomes the working directory before anything else.
    const std::string full_path = lifecycle::running_program_path();
    const lifecycle::ProgramPath path = lifecycle::split_program_path(full_path);
    lifecycle::set_working_directory(path.directory);

    // Before the application object exists, as the toolkit requires.
    ui::use_software_rendering();
    // The notices that follow from it, and the web engine's description of itself,
    // are not printed.
    ui::quiet_toolkit_diagnostics();
    // The program takes no command-line arguments: the toolkit sees none either.
    static std::string program_name = path.file_name;
    static char* argv[] = {program_name.data(), nullptr};
    static int argc = 1;
    // Without a display the toolkit cannot start: that ends the program here.
    NoDisplayGuard no_display;
    QApplication application(argc, argv);
    no_display.release();
    apply_desktop_look(application);
    // The program ends by its own rules, not when its last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(
        QString::fromLatin1(desktop_id.data(), static_cast<qsizetype>(desktop_id.size())));

    QtShell shell(path);
    // The program's data starts as declared: page number 0, no first-page address.
    search::SearchState search_state;
    shell.register_exit_cleanup([&search_state, &hooks] {
        search_state.first_page_address.reset();
        if (hooks.after_exit_cleanup) hooks.after_exit_cleanup();
    });

    // Destroyed either by "刷新" during the event loop or here at the end.
    QPointer<ui::MainWindow> window;
    try {
        try {
            if (hooks.before_main_window) hooks.before_main_window();
            // Every text reaches the toolkit through the GBK converter: a system that
            // cannot convert fails here, as a window that cannot be created.
            gbk::open_converters();
            window = new ui::MainWindow;
        } catch (const std::exception&) {
            shell.report_fatal_error(0, lifecycle::main_window_not_created);
        }
    } catch (const lifecycle::ProgramEnd&) {
        return shell.exit_code();
    }
    shell.set_main_window(window);
    search::NetworkPageSource network;
    const std::string host = hooks.catalogue_host.value_or(std::string(catalogue_host));
    WiredWindow wired(*window,
                      {shell, shell.gate(), search_state, network, search::query_prefix(host)});
    // SIGTERM and SIGINT close the window as its close box does: the can-be-closed
    // handler ends the program with exit code 0 after the clean-up.
    TerminationSignals termination([&window] {
        if (window) window->close();
    });

    wired.show();
    if (hooks.before_event_loop) hooks.before_event_loop(*window, shell);

    shell.run_event_loop();
    delete window.data();
    return shell.exit_code();
}

}  // namespace pricelookup::app
