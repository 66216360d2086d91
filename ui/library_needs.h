#pragma once

// What a shared library needs, read from its file before it is loaded: the names it
// lists for the dynamic loader (DT_NEEDED), and the walk from one library through all
// it needs that the process has not loaded yet. Loading those one at a time ahead of
// the library spreads its loading over many short steps (see web_pane_preload.h).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pricelookup::ui {

// The libraries an ELF file of this machine's kind names as needed, in its order;
// empty for anything else: a missing or unreadable file, another kind of file, a cut
// or damaged one. Reads the file's headers only, never more than it can hold.
//   needed_libraries("/usr/lib/x86_64-linux-gnu/libQt6Quick.so.6")
//       -> {"libQt6QmlModels.so.6", "libQt6Qml.so.6", ..., "libc.so.6"}
std::vector<std::string> needed_libraries(const std::string& file);

// A part of a file: `size` bytes from `offset` on.
struct FileRange {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// The parts of an ELF file of this machine's kind that the dynamic loader reads while it
// loads it: every loaded segment but the code, which is read only as it runs (the
// engine's core: 28 of its 154 MB). Empty for anything else, as needed_libraries.
//   loader_data_ranges(".../libQt6WebEngineCore.so.6") -> {{0, 11670112}, ...}
std::vector<FileRange> loader_data_ranges(const std::string& file);

// Whether the process has loaded a library of that name (or path) already.
//   library_loaded("libc.so.6") -> true
bool library_loaded(const std::string& name);

// The folders the process's libraries were loaded from, each once, in loading order:
// where the dynamic loader also finds what they need, on Debian the multiarch folder.
//   loaded_library_folders() -> {"/lib/x86_64-linux-gnu", ...}
std::vector<std::string> loaded_library_folders();

// Walks from a library's file through what it needs, one file a step, passing over
// what is loaded already; a name not found in the folders is still to be loaded (the
// loader looks in more places), but what it needs in turn is not known.
//   LibraryWalk walk("/usr/lib/.../libpricelookup-webpane.so", folders, library_loaded);
//   while (!walk.done()) walk.step();
//   walk.load_order() -> {"libQt6Qml.so.6", ..., "libQt6WebEngineCore.so.6", ...}
class LibraryWalk {
  public:
    using LoadedCheck = std::function<bool(const std::string& name)>;

    LibraryWalk(std::string file, std::vector<std::string> folders, LoadedCheck loaded);

    bool done() const { return m_next >= m_files.size(); }
    // Reads what the next file found needs; gives that file's path ("" once done).
    std::string step();
    // The files found so far, `file` first.
    const std::vector<std::string>& files() const { return m_files; }
    // Once done: the names of the libraries to load, each after all it needs (as far
    // as the walk found them), `file` itself not among them.
    std::vector<std::string> load_order() const;

  private:
    struct Library {
        std::string name;
        std::string file;  // empty: not found in the folders
        std::vector<std::size_t> needs;
    };
    std::size_t add(const std::string& name);
    void order_from(std::size_t index, std::vector<bool>& placed,
                    std::vector<std::string>& order) const;

    std::vector<std::string> m_folders;
    LoadedCheck m_loaded;
    std::vector<Library> m_libraries;  // [0] is the file walked from
    std::vector<std::string> m_files;  // the files to read, in the order found
    std::vector<std::size_t> m_file_library;
    std::size_t m_next = 0;
};

}  // namespace pricelookup::ui
