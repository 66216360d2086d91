#pragma once

// Reads a file into the page cache ahead of its use, without mapping it into the
// process: the kernel reads it in the background, so that a later dlopen finds it in
// memory instead of on the disk, and the process's resident memory does not grow.

#include <string>

namespace pricelookup::ui {

// Asks the kernel to read `file` into the page cache and returns at once; false, with
// nothing said, when it is not a regular file that can be opened for reading.
//   read_file_ahead("/usr/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6") -> true
//   read_file_ahead("/nowhere/libpricelookup-webpane.so")                 -> false
bool read_file_ahead(const std::string& file);

}  // namespace pricelookup::ui
