#pragma once

// Reads libraries into the page cache ahead of their loading, on a thread of its own,
// so that a later dlopen on the GUI thread finds them in memory instead of waiting for
// the disk, as it would on the first start after boot. Only what the dynamic loader
// reads is read (see loader_data_ranges), not the code: code in the page cache is mapped
// in larger steps as it runs, and would make the program's resident memory grow by
// pages it does not use. The files are read, not mapped. (Asking the kernel with
// posix_fadvise is not enough: it reads no more than its read-ahead window.)

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace pricelookup::ui {

// Reads what the dynamic loader reads of the library `file`, into a small buffer of its
// own, unless `stop` is set between two reads; false, with nothing said, when it is not
// a library of this machine's kind that can be opened and read so far.
//   read_library_ahead("/usr/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6") -> true
//   read_library_ahead("/nowhere/libpricelookup-webpane.so")                 -> false
bool read_library_ahead(const std::string& file, const std::atomic<bool>& stop);

// The reading thread: files are read in the order they were added.
//   FileReadAhead reader;
//   reader.add(library); reader.close();
//   reader.finished() -> true once the library is in the page cache
class FileReadAhead {
  public:
    FileReadAhead();
    // Stops between two reads and waits for the thread.
    ~FileReadAhead();
    FileReadAhead(const FileReadAhead&) = delete;
    FileReadAhead& operator=(const FileReadAhead&) = delete;

    void add(std::string file);
    // No more files will be added.
    void close();
    // Whether it is closed and every file has been read or passed over.
    bool finished() const { return m_finished.load(); }
    // How many files were read (as far as the loader reads them).
    std::size_t files_read() const { return m_read.load(); }

  private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::string> m_files;
    bool m_closed = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<std::size_t> m_read{0};
    std::thread m_thread;  // last: started once the rest is ready
};

}  // namespace pricelookup::ui
