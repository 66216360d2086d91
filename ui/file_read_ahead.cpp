/*
 * Warms the page cache for libraries on a background thread. A caller queues paths with add(),
 * which the worker in run() takes one at a time and passes to read_library_ahead; that function
 * reads only the non-executable loaded ranges that loader_data_ranges finds, into a reusable
 * buffer. close() lets the worker finish once the queue is empty, while the destructor's stop flag
 * ends it early, also between two reads of one file. The queue and the closed flag are guarded by
 * m_mutex; the stop, finished and count flags are atomics, so they can be read without the lock.
 */
#include "ui/file_read_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ui/library_needs.h"

namespace pricelookup::ui {
namespace {

// Large enough for the kernel to read in big requests, small enough to notice a stop soon.
constexpr std::size_t read_size = std::size_t{256} << 10;

}  // namespace

bool read_library_ahead(const std::string& file, const std::atomic<bool>& stop) {
    const std::vector<FileRange> ranges = loader_data_ranges(file);
    if (ranges.empty()) return false;
    // Only a regular file has ranges; O_NONBLOCK all the same, should it change since.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    bool read_all = true;
    // One buffer for every range: a range of 600 KiB is read as 256, 256 and 88 KiB.
    std::vector<char> buffer(read_size);
    for (const FileRange& range : ranges) {
        for (std::uint64_t done = 0; read_all && done < range.size;) {
            const std::size_t size =
                static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), range.size - done));
            // A set stop counts as a failed read: read_all turns false and every remaining range
            // is skipped without another pread.
            const ssize_t got = stop.load() ? -1
                                            : ::pread(fd, buffer.data(), size,
                                                      static_cast<off_t>(range.offset + done));
            if (got <= 0) read_all = false;
            done += got > 0 ? static_cast<std::uint64_t>(got) : 0;
        }
    }
    ::close(fd);
    return read_all;
}

FileReadAhead::FileReadAhead() : m_thread([this] { run(); }) {}

FileReadAhead::~FileReadAhead() {
    {
        const std::lock_guard lock(m_mutex);
        // Set under the lock, so that the worker cannot check the condition, miss this store and
        // then sleep through the notify.
        m_stop.store(true);
    }
    m_wake.notify_one();
    m_thread.join();
}

void FileReadAhead::add(std::string file) {
    {
        const std::lock_guard lock(m_mutex);
        m_files.push_back(std::move(file));
    }
    m_wake.notify_one();
}

void FileReadAhead::close() {
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_wake.notify_one();
}

void FileReadAhead::run() {
    for (;;) {
        std::string file;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop.load() || m_closed || !m_files.empty(); });
            // A stop leaves finished() false, even with the queue empty.
            if (m_stop.load()) return;
            if (m_files.empty()) {
                m_finished.store(true);
                return;
            }
            file = std::move(m_files.front());
            m_files.pop_front();
        }
        if (read_library_ahead(file, m_stop)) ++m_read;
    }
}

}  // namespace pricelookup::ui
