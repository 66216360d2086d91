#pragma once

// The main window wired as the program wires it: the control operations on it, the
// page source that draws it before each fetch, the event table connected to its
// signals and the preview pane's proxy login. The program, the window tests and the
// benchmarks all build on this one wiring; what they may replace is passed in.

#include <string>

#include "app/drawn_page_source.h"
#include "app/event_table.h"
#include "app/qt_controls.h"
#include "lifecycle/event_gate.h"
#include "lifecycle/shell.h"
#include "search/page_source.h"
#include "search/search_state.h"
#include "ui/main_window.h"

namespace pricelookup::app {

// What the caller owns and may replace: the program passes its QtShell, the shell's
// gate, its search state, the network and the catalogue the build names.
struct WindowSeams {
    // Ends the program, starts a new one, reports fatal errors.
    lifecycle::Shell& shell;
    // While raised, no event reaches a handler.
    const lifecycle::EventGate& gate;
    // Which page of which search is shown; the program releases it at exit.
    search::SearchState& search_state;
    // Where the search's pages come from once the window is drawn.
    search::PageSource& pages;
    // "http://" + catalogue host + "/index.php?c=SearchList&keyword=".
    std::string query_prefix;
};

class WiredWindow {
  public:
    // Wires `window`, made and not yet shown. After show() the window may go before the
    // wiring (as "刷新" destroys it); the control operations then find it gone.
    //   WiredWindow wired(*window, {shell, shell.gate(), state, network, query_prefix(host)});
    WiredWindow(ui::MainWindow& window, WindowSeams seams);
    WiredWindow(const WiredWindow&) = delete;
    WiredWindow& operator=(const WiredWindow&) = delete;

    // Places, shows and activates the window, then raises the created and the
    // size-changed events, as at the program's start.
    //   wired.show();  // on the screen, the keyword box focused
    void show();

    // The control operations on the window, as the handlers use them.
    //   wired.controls().get_cell_text(0, 1)  // -> the first row's name, as GBK bytes
    app::QtControls& controls() { return m_controls; }

    // The dispatcher the window's signals raise events through.
    //   wired.events().raise(app::Event::search_button_clicked);  // one search, as a click
    app::EventDispatcher& events() { return m_events; }

  private:
    ui::MainWindow& m_window;
    std::string m_query_prefix;
    app::QtControls m_controls;
    app::DrawnPageSource m_pages;
    app::EventDispatcher m_events;
};

}  // namespace pricelookup::app
