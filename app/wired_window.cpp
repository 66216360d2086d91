/*
 * Builds the control operations, the drawing page source and the event dispatcher over one main
 * window, then connects the window's signals to the dispatcher and gives the pane its proxy login.
 */
#include "app/wired_window.h"

#include <utility>

#include "app/event_wiring.h"
#include "app/pane_proxy_login.h"
#include "ui/main_window.h"
#include "ui/preview_pane.h"

namespace pricelookup::app {

// Members initialise in declaration order, so m_controls and m_pages exist before m_events refers
// to them, and m_events takes the member m_query_prefix because seams.query_prefix has already
// been moved from.
WiredWindow::WiredWindow(ui::MainWindow& window, WindowSeams seams)
    : m_window(window),
      m_query_prefix(std::move(seams.query_prefix)),
      m_controls(window, seams.shell),
      // What a search wrote before its fetch is drawn before the fetch blocks.
      m_pages(window, seams.pages),
      m_events({m_controls, seams.shell, seams.search_state, m_pages, m_query_prefix}, seams.gate) {
    app::connect_events(window, m_events);
    give_pane_search_proxy_login(*window.preview_pane());
}

void WiredWindow::show() {
    m_window.place_on_screen();
    m_window.show();
    m_window.activateWindow();
    m_events.raise(app::Event::window_created);
    m_events.raise(app::Event::window_size_changed);
}

}  // namespace pricelookup::app
