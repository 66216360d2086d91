#pragma once

// What screen readers are told about the program's own objects beyond what the
// toolkit says by itself: the status announcer is a notification, the result list
// answers about places outside it (result_list_accessible.h), and the program's
// top-level objects are the windows that are shown. The web view draws through an
// offscreen window that is never shown; listed, it would be a hidden, empty top-level
// window named "Offscreen" beside the main window.

namespace pricelookup::ui {

// Installs the factory once; later calls do nothing. Must run before a screen reader
// first asks for the application object, that is before the event loop runs.
//   install_accessible_factory(); then the application's children are its shown windows
void install_accessible_factory();

}  // namespace pricelookup::ui
