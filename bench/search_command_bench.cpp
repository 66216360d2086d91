// The search command from its start to the last row written, on the real main
// window and against a catalogue on loopback: fetch, matching and filling the list.
//   QTWEBENGINE_DISABLE_SANDBOX=1 QT_QPA_PLATFORM=offscreen build/bench/search_command_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <cstdlib>
#include <memory>

#include "app/fatal_error_box.h"
#include "app/qt_shell.h"
#include "app/wired_window.h"
#include "lifecycle/program_path.h"
#include "search/page_source.h"
#include "search/query_address.h"
#include "search/search_state.h"
#include "tests/support/loopback_server.h"
#include "tests/support/search_page_server.h"
#include "ui/main_window.h"
#include "ui/render_settings.h"
#include "ui/result_list.h"

namespace {

using namespace pricelookup;

// A fatal error ends the run at once, with its message, instead of waiting in a box.
[[noreturn]] void abort_with(std::int32_t code, std::string_view message) {
    app::write_fatal_error_line(code, message);
    std::abort();
}

void search_command_to_last_row(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    test::SearchPageServer catalogue(entries);
    app::QtShell shell(lifecycle::ProgramPath{".", "bench"}, abort_with);
    search::SearchState search_state;
    search::NetworkPageSource network;
    ui::MainWindow window;
    // Typed before the wiring, so that the auto-search timer stays off: every search
    // is one of the loop's.
    window.keyword_box()->setText("tv");
    app::WiredWindow wired(window, {shell, shell.gate(), search_state, network,
                                    search::query_prefix(catalogue.host())});
    wired.show();
    QApplication::processEvents();
    for (auto _ : state) {
        wired.events().raise(app::Event::search_button_clicked);
        state.PauseTiming();
        QApplication::processEvents();  // what piled up meanwhile, outside the timing
        state.ResumeTiming();
        if (window.result_list()->rowCount() != entries) state.SkipWithError("rows missing");
    }
    state.counters["rows"] = entries;
}
BENCHMARK(search_command_to_last_row)
    ->Arg(20)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    test::clear_proxy_environment();
    ui::use_software_rendering();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
