#include "app/event_wiring.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include "app/event_table.h"
#include "ui/main_window.h"
#include "ui/period_timer.h"
#include "ui/result_list.h"

namespace pricelookup::app {

void connect_events(ui::MainWindow& window, EventDispatcher& dispatcher) {
    auto raise = [&dispatcher](Event event) {
        return [&dispatcher, event] { dispatcher.raise(event); };
    };

    // The desktop session's end reaches the window as a close: when the session
    // manager tells the program to die, the toolkit closes its windows. Its requests
    // to save the session (commitDataRequest) are not an end: a checkpoint sends
    // them too, and the program keeps running through it.
    QObject::connect(&window, &ui::MainWindow::close_requested, &window,
                     raise(Event::window_can_be_closed));
    QObject::connect(&window, &ui::MainWindow::size_changed, &window,
                     raise(Event::window_size_changed));
    QObject::connect(window.search_button(), &QPushButton::clicked, &window,
                     raise(Event::search_button_clicked));
    QObject::connect(window.keyword_box(), &QLineEdit::textChanged, &window,
                     raise(Event::keyword_changed));
    QObject::connect(window.timer(controls::Timer::auto_search), &ui::PeriodTimer::ticked, &window,
                     raise(Event::auto_search_tick));
    QObject::connect(window.timer(controls::Timer::clock), &ui::PeriodTimer::ticked, &window,
                     raise(Event::clock_tick));
    QObject::connect(window.menu_action(controls::MenuItem::previous_page), &QAction::triggered,
                     &window, raise(Event::previous_page_selected));
    QObject::connect(window.menu_action(controls::MenuItem::next_page), &QAction::triggered,
                     &window, raise(Event::next_page_selected));
    QObject::connect(window.menu_action(controls::MenuItem::first_page), &QAction::triggered,
                     &window, raise(Event::first_page_selected));
    QObject::connect(window.menu_action(controls::MenuItem::refresh), &QAction::triggered, &window,
                     raise(Event::refresh_selected));
    QObject::connect(window.result_list(), &ui::ResultList::rows_area_clicked, &window,
                     raise(Event::result_list_clicked));
}

}  // namespace pricelookup::app
