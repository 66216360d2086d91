#include "ui/renderer_memory_watch.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pricelookup::ui {
namespace {

namespace fs = std::filesystem;

// The name of the web engine's helper program, whose copies are its processes.
constexpr std::string_view helper_program = "QtWebEngineProcess";

fs::path proc(pid_t pid) {
    return fs::path("/proc") / std::to_string(pid);
}

// The children of every thread of `pid`: a process's children are listed under the
// thread that started them.
std::vector<pid_t> children(pid_t pid) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& task : fs::directory_iterator(proc(pid) / "task", error)) {
        std::ifstream in(task.path() / "children");
        for (pid_t child = 0; in >> child;) found.push_back(child);
    }
    return found;
}

bool is_helper(pid_t pid) {
    std::error_code error;
    const fs::path program = fs::read_symlink(proc(pid) / "exe", error);
    return !error && program.filename() == helper_program;
}

}  // namespace

std::size_t process_memory(pid_t pid) {
    std::ifstream in(proc(pid) / "status");
    std::size_t total_kib = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("RssAnon:", 0) != 0 && line.rfind("RssShmem:", 0) != 0) continue;
        std::istringstream fields(line.substr(line.find(':') + 1));
        std::size_t kib = 0;
        fields >> kib;
        total_kib += kib;
    }
    return total_kib * 1024;
}

std::vector<pid_t> engine_helpers(pid_t browser) {
    std::vector<pid_t> helpers;
    for (const pid_t child : children(browser)) {
        if (is_helper(child)) helpers.push_back(child);  // not a new instance of the program
    }
    return helpers;
}

EngineProcesses engine_processes(const std::vector<pid_t>& helpers) {
    EngineProcesses engine;
    for (const pid_t zygote : helpers) {
        engine.total += process_memory(zygote);
        for (const pid_t renderer : children(zygote)) {
            const std::size_t bytes = process_memory(renderer);
            engine.total += bytes;
            if (bytes > engine.largest_renderer_bytes) {
                engine.largest_renderer = renderer;
                engine.largest_renderer_bytes = bytes;
            }
        }
    }
    return engine;
}

EngineProcesses engine_processes(pid_t browser) {
    return engine_processes(engine_helpers(browser));
}

RendererMemoryWatch::RendererMemoryWatch(std::size_t bound)
    : m_bound(bound), m_thread([this] { watch(); }) {}

RendererMemoryWatch::~RendererMemoryWatch() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void RendererMemoryWatch::watch() {
    const pid_t browser = ::getpid();
    // The browser's helpers change only when the engine starts them, so its many
    // threads are looked through only until they are found, and then once a second.
    constexpr int looks_between_helper_scans = 20;
    std::vector<pid_t> helpers;
    int looks = 0;
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_for(lock, watch_period, [this] { return m_stopping; })) {
        if (helpers.empty() || ++looks % looks_between_helper_scans == 0) {
            helpers = engine_helpers(browser);
        }
        const EngineProcesses engine = engine_processes(helpers);
        if (engine.total <= m_bound.load() || engine.largest_renderer == 0) continue;
        // Ended by its number, read microseconds before: a renderer that ended in
        // between would have to be reaped and its number reused in that moment.
        if (::kill(engine.largest_renderer, SIGKILL) != 0) continue;
        m_held_when_ended.store(engine.total);
        ++m_ended;
    }
}

}  // namespace pricelookup::ui
