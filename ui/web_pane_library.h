#pragma once

// Loads the library that holds the preview pane's web view (see webpane/web_pane.h),
// once for the process: from the program's own folder, by the same relative path in
// the build tree and wherever the program is installed. A library that cannot be
// loaded (missing, broken, of another version, without its entry points) leaves the
// pane without a web view; one line on standard error says which file and why, once.

#include <QString>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "webpane/web_pane.h"

namespace pricelookup::ui {

// The library's file for a program in `program_directory`.
//   "/usr/bin" -> "/usr/lib/x86_64-linux-gnu/pricelookup/libpricelookup-webpane.so"
QString web_pane_library_file(const QString& program_directory);

// Loads the library from beside the running program the first time; then or later, the
// entry point that makes the web view, or nullptr when the library could not be loaded.
//   web_pane_factory()(pane, rules) -> the web view in `pane`
webpane::CreateFunction* web_pane_factory();

// Where the libraries the web view's library needs are looked for ahead of loading it
// (see library_needs.h): Qt's own folder, then those of the libraries loaded already.
//   web_pane_library_folders() -> {"/usr/lib/x86_64-linux-gnu", ...}
std::vector<std::string> web_pane_library_folders();

// Loads a library that the web view's library needs, ahead of it and between two turns
// of the event loop, so that no single step holds the window up for long, unless the
// web view's library has been tried already; how long it took on this thread. Opening
// one that is not there does no harm: the library's own load then says what is missing.
//   load_ahead_of_web_pane_library("libQt6Qml.so.6") -> about 3 ms
std::chrono::microseconds load_ahead_of_web_pane_library(const std::string& name);

// How long loading the library took, on the thread that loaded it, the libraries
// loaded ahead of it included; zero before.
//   after web_pane_factory(): about 10 ms on a warm machine
std::chrono::microseconds web_pane_load_time();
// The longest of those steps: a library loaded ahead, or the web view's library with
// whatever was left.
//   after the preload: about 10 ms, for Qt's web engine core, on an idle machine
std::chrono::microseconds web_pane_longest_load_step();

}  // namespace pricelookup::ui
