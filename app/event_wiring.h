#pragma once

#include "ui/main_window.h"

namespace pricelookup::app {

class EventDispatcher;

// Connects what happens to the window's controls to the events they raise.
void connect_events(ui::MainWindow& window, EventDispatcher& dispatcher);

}  // namespace pricelookup::app
