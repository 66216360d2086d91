// The real program, started by preview_on_screen_bench: run_program with its own event
// loop, searching the benchmark's catalogue (PRICELOOKUP_BENCH_CATALOGUE). It only
// tells the benchmark where to click and where to look, on standard output:
//   "button X Y"             the search button's centre, once the window is exposed
//   "rows X Y X Y ..."       the centres of the listed rows, once the search has listed them
//   "picture X Y"            the centre of the preview pane
//   "load US US US N"        how long loading the web view's library took on the GUI
//                            thread once the rows had been drawn, and its longest step
//                            (between two turns of the event loop); the longest step of
//                            reading its files ahead, in microseconds, and how many files
// All positions are on the screen.

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/program.h"
#include "ui/main_window.h"
#include "ui/preview_pane.h"
#include "ui/result_list.h"
#include "ui/web_pane_library.h"
#include "ui/web_pane_preload.h"

namespace {

using namespace pricelookup;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string centre_on_screen(const QWidget& widget, QRect area) {
    const QPoint centre = widget.mapToGlobal(area.center());
    return std::to_string(centre.x()) + " " + std::to_string(centre.y());
}

}  // namespace

int main() {
    app::ProgramHooks hooks;
    if (const char* host = std::getenv("PRICELOOKUP_BENCH_CATALOGUE")) hooks.catalogue_host = host;
    hooks.before_event_loop = [](ui::MainWindow& window, app::QtShell&) {
        // Polled from the program's own event loop: nothing here waits.
        auto* watch = new QTimer(&window);
        watch->setInterval(20);
        QObject::connect(watch, &QTimer::timeout, &window, [&window, watch, stage = 0]() mutable {
            if (stage == 0 && window.windowHandle() != nullptr &&
                window.windowHandle()->isExposed()) {
                const QPushButton& button = *window.search_button();
                say("button " + centre_on_screen(button, button.rect()));
                const QWidget& pane = *window.preview_pane();
                say("picture " + centre_on_screen(pane, pane.rect()));
                stage = 1;
            }
            const ui::ResultList& list = *window.result_list();
            if (stage == 1 && list.rowCount() > 0) {
                std::string line = "rows";
                for (int row = 0; row < list.rowCount(); ++row) {
                    line += " " + centre_on_screen(*list.viewport(),
                                                   list.visualRect(list.model()->index(row, 1)));
                }
                say(line);
                stage = 2;
            }
            if (stage == 2 && ui::web_pane_load_time().count() > 0) {
                const ui::WebPanePreload& preload = window.web_pane_preload();
                say("load " + std::to_string(ui::web_pane_load_time().count()) + " " +
                    std::to_string(ui::web_pane_longest_load_step().count()) + " " +
                    std::to_string(preload.longest_read_ahead().count()) + " " +
                    std::to_string(preload.files_read_ahead()));
                watch->stop();
            }
        });
        watch->start();
    };
    return app::run_program(hooks);
}
