#pragma once

// Loads the library that holds the preview pane's web view (see webpane/web_pane.h),
// once for the process: from the program's own folder, by the same relative path in
// the build tree and wherever the program is installed. A library that cannot be
// loaded (missing, broken, of another version, without its entry points) leaves the
// pane without a web view; one line on standard error says which file and why, once.

#include <QString>
#include <chrono>

#include "webpane/web_pane.h"

namespace pricelookup::ui {

// The library's file for a program in `program_directory`.
//   "/usr/bin" -> "/usr/lib/x86_64-linux-gnu/pricelookup/libpricelookup-webpane.so"
QString web_pane_library_file(const QString& program_directory);

// Loads the library from beside the running program the first time; then or later, the
// entry point that makes the web view, or nullptr when the library could not be loaded.
//   web_pane_factory()(pane, rules) -> the web view in `pane`
webpane::CreateFunction* web_pane_factory();

// How long loading the library took, on the thread that loaded it; zero before.
//   after web_pane_factory(): about 10 ms on a warm machine
std::chrono::microseconds web_pane_load_time();

}  // namespace pricelookup::ui
