#pragma once

// A bound on the memory of the web engine's processes. A picture page may allocate
// without end (script buffers, canvases, decoded images, an SVG whose nested <use>
// elements multiply), and the engine sets no bound of its own. The watch reads the
// engine's processes from /proc on a thread of its own, every watch_period, so that
// it keeps watching while the window is busy (a search blocks the window for up to
// the fetch bounds). While their memory together is above the bound, it ends the
// largest of them that is not one of the engine's zygotes: a renderer. The page
// learns it from the engine (renderProcessTerminated) and the pane shows blank.
//   RendererMemoryWatch watch(std::size_t{1} << 30);   // starts watching
//   watch.renderers_ended();                          // 0 until a page went past 1 GiB

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace pricelookup::ui {

// The memory a process holds that no file stands behind (RssAnon + RssShmem of
// /proc/PID/status), in bytes; 0 for a process that is gone.
//   process_memory(getpid()) -> 70000000
std::size_t process_memory(pid_t pid);

// The web engine's processes started by `browser` (its helper program, also those
// forked from its zygotes), and how many bytes they hold together.
struct EngineProcesses {
    std::size_t total = 0;
    pid_t largest_renderer = 0;  // 0 when there is none
    std::size_t largest_renderer_bytes = 0;
};
//   engine_processes(getpid()).total -> 30000000 with one picture page shown
EngineProcesses engine_processes(pid_t browser);
// The same from the helpers the browser started (its zygotes), found once.
//   engine_processes(engine_helpers(getpid())).total -> 30000000
std::vector<pid_t> engine_helpers(pid_t browser);
EngineProcesses engine_processes(const std::vector<pid_t>& helpers);

class RendererMemoryWatch {
  public:
    static constexpr std::chrono::milliseconds watch_period{50};

    explicit RendererMemoryWatch(std::size_t bound);
    ~RendererMemoryWatch();
    RendererMemoryWatch(const RendererMemoryWatch&) = delete;
    RendererMemoryWatch& operator=(const RendererMemoryWatch&) = delete;

    void set_bound(std::size_t bytes) { m_bound.store(bytes); }
    std::size_t bound() const { return m_bound.load(); }
    // How many renderers the watch has ended so far.
    int renderers_ended() const { return m_ended.load(); }
    // What the processes held together when the watch last ended a renderer: how far
    // past the bound a page got between two looks.
    std::size_t held_when_last_ended() const { return m_held_when_ended.load(); }

  private:
    void watch();

    std::atomic<std::size_t> m_bound;
    std::atomic<int> m_ended{0};
    std::atomic<std::size_t> m_held_when_ended{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace pricelookup::ui
