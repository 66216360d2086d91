#pragma once

// Loads the library that holds the preview pane's web view (see webpane/web_pane.h),
// once for the process: from the program's own folder, by the same relative path in
// the build tree and wherever the program is installed. A library that cannot be
// loaded (missing, broken, of another version, without its entry points) leaves the
// pane without a web view; one line on standard error says which file and why, once.

#include <QString>
#include <chrono>
#include <cstddef>
#include <span>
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

// The files of web_pane_library_parts() in Qt's folder, then the library's own: nearly
// all of what loading the library reads from the disk, to be read into the page cache
// ahead of the load (see file_read_ahead.h).
//   web_pane_library_files() -> {".../libQt6Qml.so.6", ..., ".../libpricelookup-webpane.so"}
std::vector<std::string> web_pane_library_files();

// The large libraries the web view's library needs, in the order they can be loaded one
// at a time ahead of it, each between two turns of the event loop, so that none of the
// steps holds the window up for long. Opening one that is not there does no harm: the
// library's own load then says what is missing.
//   web_pane_library_parts() -> {"libQt6Qml.so.6", "libQt6Quick.so.6", ...}
std::span<const char* const> web_pane_library_parts();
// Loads part `index` of web_pane_library_parts() ahead of the library, unless the
// library has been tried already; how long it took on this thread.
//   load_web_pane_library_part(0) -> about 10 ms for Qt QML
std::chrono::microseconds load_web_pane_library_part(std::size_t index);

// How long loading the library took, on the thread that loaded it, its parts loaded
// ahead of it included; zero before.
//   after web_pane_factory(): about 10 ms on a warm machine
std::chrono::microseconds web_pane_load_time();
// The longest of those steps: a part loaded ahead, or the library with what was left.
//   after the preload: about 30 ms for the engine's part on a loaded 2-core machine
std::chrono::microseconds web_pane_longest_load_step();

}  // namespace pricelookup::ui
