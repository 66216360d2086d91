// What the user sees of the preview, measured from outside on the X server: from the
// click on a result row to the picture's pixels on the screen, for the first picture
// (the web view is created by that click) and for later ones, in the real program
// with its own event loop, against a catalogue and picture servers on 127.0.0.1.
// Beside it, in the same run and alternated with it, the floor: a minimal program that
// is only a QWebEngineView created at the click, showing the same pictures. Also the
// start-up: the time from starting the process to its window on the screen, and the
// memory (PSS and RSS of the program and of the web engine's processes) a second after
// the window was shown, right before the first picture (the program: after a search
// has listed its rows) and a second after it, beside a plain Qt Widgets window of the
// same controls.
//   scripts/measure-preview.sh [runs]          (an X server of its own; see README)
//   preview_on_screen_bench [runs] [--opengl]  (on the X server of $DISPLAY)
// --opengl adds the program as it ran before, on OpenGL: the user's own settings
// QSG_RHI_BACKEND=opengl and QT_XCB_GL_INTEGRATION=xcb_glx, which the program keeps.
// Every process it starts is ended before it ends; a run that cannot finish (no
// window, no picture within 30 s) ends the benchmark with exit status 1.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/search/support/listing_pages.h"
#include "tests/search/support/loopback_server.h"
#include "tests/view/support/picture_server.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using pricelookup::test::Entry;
using pricelookup::test::LoopbackServer;
using pricelookup::test::Reply;
using pricelookup::testing::PictureServer;

struct Colour {
    int red, green, blue;
};
// One colour per picture, each far from the one before it and from white and black.
constexpr std::array<Colour, 6> picture_colours{
    {{0, 139, 139}, {200, 60, 0}, {60, 0, 200}, {0, 160, 0}, {200, 0, 140}, {120, 120, 0}}};
constexpr auto picture_time_limit = 30s;

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what);
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::string png_of(Colour colour) {
    QImage image(320, 120, QImage::Format_RGB32);
    image.fill(QColor(colour.red, colour.green, colour.blue));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// ---- processes ----

// A program started with its standard output on a pipe, its errors in a log file.
class Child {
  public:
    Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
        std::map<std::string, std::string> merged;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const auto eq = entry.find('=');
            if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        for (const auto& [name, value] : env) merged[name] = value;
        std::vector<std::string> env_strings;
        for (const auto& [name, value] : merged) env_strings.push_back(name + "=" + value);
        std::vector<char*> env_pointers;
        for (std::string& s : env_strings) env_pointers.push_back(s.data());
        env_pointers.push_back(nullptr);
        std::vector<std::string> args = argv;
        std::vector<char*> arg_pointers;
        for (std::string& s : args) arg_pointers.push_back(s.data());
        arg_pointers.push_back(nullptr);

        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) fail("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        m_log = std::filesystem::temp_directory_path() /
                ("preview-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++s_count) +
                 ".log");
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_log.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        m_started = Clock::now();
        const int error = posix_spawn(&m_pid, arg_pointers[0], &actions, nullptr,
                                      arg_pointers.data(), env_pointers.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_out = out[0];
        if (error != 0) fail("cannot start " + argv[0] + ": " + std::strerror(error));
    }
    ~Child() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 500 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++i) {
                std::this_thread::sleep_for(10ms);
            }
            if (::waitpid(m_pid, &status, WNOHANG) == 0) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
            }
        }
        ::close(m_out);
        std::error_code ignored;
        std::filesystem::remove(m_log, ignored);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return m_pid; }
    Clock::time_point started() const { return m_started; }

    // The next line the program writes that starts with `word`, its words after it.
    std::vector<int> numbers_after(const std::string& word, std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (true) {
            const auto newline = m_buffer.find('\n');
            if (newline != std::string::npos) {
                std::istringstream line(m_buffer.substr(0, newline));
                m_buffer.erase(0, newline + 1);
                std::string first;
                line >> first;
                if (first != word) continue;
                std::vector<int> numbers;
                for (int n; line >> n;) numbers.push_back(n);
                return numbers;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd readable{m_out, POLLIN, 0};
            if (left <= 0ms || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
                fail("no \"" + word + "\" from the program; its errors:\n" + log_tail());
            }
            char chunk[4096];
            const ssize_t got = ::read(m_out, chunk, sizeof chunk);
            if (got <= 0) fail("the program ended; its errors:\n" + log_tail());
            m_buffer.append(chunk, static_cast<std::size_t>(got));
        }
    }

  private:
    std::string log_tail() const {
        std::ifstream in(m_log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::string tail;
        for (std::size_t i = lines.size() > 10 ? lines.size() - 10 : 0; i < lines.size(); ++i) {
            tail += lines[i] + "\n";
        }
        return tail;
    }

    static inline int s_count = 0;
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
    std::filesystem::path m_log;
    Clock::time_point m_started;
};

// ---- memory ----

struct Memory {
    long main_pss = 0, main_rss = 0;  // KiB
    long other_pss = 0, other_rss = 0;
    int others = 0;
};

long smaps_field(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string name; in >> name;) {
        long value = 0;
        if (name == field + ":" && in >> value) return value;
        in.ignore(1 << 16, '\n');
    }
    return 0;
}

void descendants(pid_t pid, std::vector<pid_t>& out) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream children(task.path() / "children");
        for (pid_t child; children >> child;) {
            out.push_back(child);
            descendants(child, out);
        }
    }
}

Memory memory_of(pid_t pid) {
    Memory m;
    m.main_pss = smaps_field(pid, "Pss");
    m.main_rss = smaps_field(pid, "Rss");
    std::vector<pid_t> others;
    descendants(pid, others);
    for (const pid_t other : others) {
        m.other_pss += smaps_field(other, "Pss");
        m.other_rss += smaps_field(other, "Rss");
    }
    m.others = static_cast<int>(others.size());
    return m;
}

// ---- the X screen ----

class Screen {
  public:
    Screen() {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) fail("no X server at $DISPLAY");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_pid_atom = atom("_NET_WM_PID");
        m_return = keycode_of(0xff0d);  // XK_Return
    }
    ~Screen() { xcb_disconnect(m_connection); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Waits until a top-level window of `pid` is viewable; gives when it was seen.
    Clock::time_point wait_for_window(pid_t pid) {
        const auto deadline = Clock::now() + 30s;
        while (Clock::now() < deadline) {
            if (has_viewable_window(pid)) return Clock::now();
            std::this_thread::sleep_for(2ms);
        }
        fail("no window of process " + std::to_string(pid));
    }

    // The pixel at (x, y) of the screen.
    Colour pixel(int x, int y) {
        auto* reply = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, static_cast<int16_t>(x),
                          static_cast<int16_t>(y), 1, 1, ~0U),
            nullptr);
        if (reply == nullptr) fail("cannot read the screen");
        const std::uint8_t* data = xcb_get_image_data(reply);
        const Colour c{data[2], data[1], data[0]};  // 32 bits per pixel, BGRX
        std::free(reply);
        return c;
    }

    // A left click at (x, y), as the mouse makes it; returns once the X server has it.
    void click(int x, int y) {
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                            static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
        sync();
    }

    void press_return() {
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, m_return, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, m_return, XCB_CURRENT_TIME, XCB_NONE, 0,
                            0, 0);
        sync();
    }

  private:
    void sync() {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t a = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return a;
    }

    xcb_keycode_t keycode_of(xcb_keysym_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* reply = xcb_get_keyboard_mapping_reply(
            m_connection,
            xcb_get_keyboard_mapping(m_connection, setup->min_keycode, static_cast<uint8_t>(count)),
            nullptr);
        if (reply == nullptr) fail("no keyboard mapping");
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        xcb_keycode_t found = 0;
        for (int i = 0; i < count * reply->keysyms_per_keycode && found == 0; ++i) {
            if (syms[i] == keysym)
                found =
                    static_cast<xcb_keycode_t>(setup->min_keycode + i / reply->keysyms_per_keycode);
        }
        std::free(reply);
        if (found == 0) fail("no key for Return");
        return found;
    }

    bool has_viewable_window(pid_t pid) {
        auto* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (tree == nullptr) return false;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const int n = xcb_query_tree_children_length(tree);
        std::vector<xcb_get_window_attributes_cookie_t> attributes;
        std::vector<xcb_get_property_cookie_t> pids;
        for (int i = 0; i < n; ++i) {
            attributes.push_back(xcb_get_window_attributes(m_connection, children[i]));
            pids.push_back(xcb_get_property(m_connection, 0, children[i], m_pid_atom,
                                            XCB_ATOM_CARDINAL, 0, 1));
        }
        bool found = false;
        for (int i = 0; i < n; ++i) {
            auto* a = xcb_get_window_attributes_reply(
                m_connection, attributes[static_cast<std::size_t>(i)], nullptr);
            auto* p =
                xcb_get_property_reply(m_connection, pids[static_cast<std::size_t>(i)], nullptr);
            if (a != nullptr && p != nullptr && a->map_state == XCB_MAP_STATE_VIEWABLE &&
                xcb_get_property_value_length(p) == 4 &&
                *static_cast<const std::uint32_t*>(xcb_get_property_value(p)) ==
                    static_cast<std::uint32_t>(pid)) {
                found = true;
            }
            std::free(a);
            std::free(p);
        }
        std::free(tree);
        return found;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pid_atom = XCB_NONE;
    xcb_keycode_t m_return = 0;
};

bool near(Colour a, Colour b) {
    return std::abs(a.red - b.red) <= 8 && std::abs(a.green - b.green) <= 8 &&
           std::abs(a.blue - b.blue) <= 8;
}

// Clicks at `click` and watches the pixel at `look` until it shows `colour`; gives the time
// from the click to then.
double click_until_shown(Screen& screen, int click_x, int click_y, int look_x, int look_y,
                         Colour colour) {
    const auto clicked = Clock::now();
    screen.click(click_x, click_y);
    while (!near(screen.pixel(look_x, look_y), colour)) {
        if (Clock::now() - clicked > picture_time_limit) {
            fail("a picture did not come within 30 s, at " + std::to_string(look_x) + "," +
                 std::to_string(look_y));
        }
        std::this_thread::sleep_for(1ms);
    }
    return ms(Clock::now() - clicked);
}

// ---- one measurement of one program ----

struct Figures {
    double window_shown = 0;  // ms from the start of the process
    double first_picture = 0;
    std::vector<double> later_pictures;
    Memory started;  // a second after the window was shown (the program: before its search)
    Memory before;   // settled, right before the first click on a row
    Memory after;    // a second after the first picture was on the screen
};

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Setup {
    std::string program, floor, plain;
    std::vector<std::string> picture_urls;  // one per colour
    std::string page;                       // the catalogue's result page
};

Figures measure_program(Screen& screen, const Setup& setup,
                        const std::map<std::string, std::string>& env) {
    LoopbackServer catalogue({Reply{
        pricelookup::test::http_response("HTTP/1.0 200 OK",
                                         {"Content-Type: text/html; charset=gbk",
                                          "Content-Length: " + std::to_string(setup.page.size())},
                                         setup.page)}});
    auto with_host = env;
    with_host["PRICELOOKUP_BENCH_CATALOGUE"] = "127.0.0.1:" + std::to_string(catalogue.port());
    Child child({setup.program}, with_host);
    Figures f;
    f.window_shown = ms(screen.wait_for_window(child.pid()) - child.started());
    const std::vector<int> button = child.numbers_after("button", 30s);
    const std::vector<int> picture = child.numbers_after("picture", 30s);
    std::this_thread::sleep_for(1s);
    f.started = memory_of(child.pid());
    screen.click(button.at(0), button.at(1));
    const std::vector<int> rows = child.numbers_after("rows", 30s);
    if (rows.size() < 2 * picture_colours.size()) fail("too few rows listed");
    std::this_thread::sleep_for(1s);
    f.before = memory_of(child.pid());
    for (std::size_t i = 0; i < picture_colours.size(); ++i) {
        const double t = click_until_shown(screen, rows[2 * i], rows[2 * i + 1], picture.at(0),
                                           picture.at(1), picture_colours[i]);
        if (i == 0) {
            f.first_picture = t;
            std::this_thread::sleep_for(1s);
            f.after = memory_of(child.pid());
        } else {
            f.later_pictures.push_back(t);
        }
        // The confirmation box the click opened goes with Return, as the user closes it.
        std::this_thread::sleep_for(300ms);
        screen.press_return();
        std::this_thread::sleep_for(300ms);
    }
    return f;
}

Figures measure_floor(Screen& screen, const Setup& setup,
                      const std::map<std::string, std::string>& env) {
    std::vector<std::string> argv{setup.floor};
    argv.insert(argv.end(), setup.picture_urls.begin(), setup.picture_urls.end());
    Child child(argv, env);
    Figures f;
    f.window_shown = ms(screen.wait_for_window(child.pid()) - child.started());
    const std::vector<int> target = child.numbers_after("target", 30s);
    const std::vector<int> picture = child.numbers_after("picture", 30s);
    std::this_thread::sleep_for(1s);
    f.started = memory_of(child.pid());
    std::this_thread::sleep_for(1s);  // as long as the program's search
    f.before = memory_of(child.pid());
    for (std::size_t i = 0; i < picture_colours.size(); ++i) {
        const double t = click_until_shown(screen, target.at(0), target.at(1), picture.at(0),
                                           picture.at(1), picture_colours[i]);
        if (i == 0) {
            f.first_picture = t;
            std::this_thread::sleep_for(1s);
            f.after = memory_of(child.pid());
        } else {
            f.later_pictures.push_back(t);
        }
        std::this_thread::sleep_for(600ms);
    }
    return f;
}

Figures measure_plain(Screen& screen, const Setup& setup,
                      const std::map<std::string, std::string>& env) {
    Child child({setup.plain}, env);
    Figures f;
    f.window_shown = ms(screen.wait_for_window(child.pid()) - child.started());
    std::this_thread::sleep_for(1s);
    f.started = memory_of(child.pid());
    std::this_thread::sleep_for(1s);
    f.before = memory_of(child.pid());
    return f;
}

int mib(long kib) {
    return static_cast<int>((kib + 512) / 1024);
}

std::string memory_text(const Memory& m) {
    char text[160];
    std::snprintf(text, sizeof text, "PSS %d RSS %d MiB + %d processes PSS %d RSS %d MiB",
                  mib(m.main_pss), mib(m.main_rss), m.others, mib(m.other_pss), mib(m.other_rss));
    return text;
}

void print_figures(const std::string& name, const Figures& f, bool pictures) {
    std::printf("  %-22s window %4.0f ms", name.c_str(), f.window_shown);
    if (pictures) {
        std::printf("; first picture %5.0f ms, later %4.0f ms (median of %zu)", f.first_picture,
                    median(f.later_pictures), f.later_pictures.size());
    }
    std::printf("\n  %-22s start:  %s\n", "", memory_text(f.started).c_str());
    std::printf("  %-22s before: %s\n", "", memory_text(f.before).c_str());
    if (pictures) std::printf("  %-22s after:  %s\n", "", memory_text(f.after).c_str());
    std::fflush(stdout);
}

struct Subject {
    std::string name;
    enum class Kind { program, floor, plain } kind;
    std::map<std::string, std::string> env;
    std::vector<Figures> runs;
};

Figures measure(Screen& screen, const Setup& setup, const Subject& subject) {
    switch (subject.kind) {
        case Subject::Kind::program:
            return measure_program(screen, setup, subject.env);
        case Subject::Kind::floor:
            return measure_floor(screen, setup, subject.env);
        case Subject::Kind::plain:
            return measure_plain(screen, setup, subject.env);
    }
    return {};
}

void print_medians(const Subject& s) {
    std::vector<double> shown, first, later, start_rss, start_pss, before_rss, before_pss,
        after_rss, after_pss, after_other_pss, after_other_rss;
    for (const Figures& f : s.runs) {
        shown.push_back(f.window_shown);
        first.push_back(f.first_picture);
        later.push_back(median(f.later_pictures));
        start_pss.push_back(mib(f.started.main_pss));
        start_rss.push_back(mib(f.started.main_rss));
        before_pss.push_back(mib(f.before.main_pss));
        before_rss.push_back(mib(f.before.main_rss));
        after_pss.push_back(mib(f.after.main_pss));
        after_rss.push_back(mib(f.after.main_rss));
        after_other_pss.push_back(mib(f.after.other_pss));
        after_other_rss.push_back(mib(f.after.other_rss));
    }
    std::printf("  %-22s window %4.0f ms", s.name.c_str(), median(shown));
    if (s.kind != Subject::Kind::plain) {
        std::printf("; first picture %5.0f ms; later %4.0f ms", median(first), median(later));
    }
    std::printf("; at start PSS %.0f RSS %.0f MiB", median(start_pss), median(start_rss));
    std::printf("; before the first picture PSS %.0f RSS %.0f MiB", median(before_pss),
                median(before_rss));
    if (s.kind != Subject::Kind::plain) {
        std::printf("; after it PSS %.0f RSS %.0f MiB + web engine processes PSS %.0f RSS %.0f MiB",
                    median(after_pss), median(after_rss), median(after_other_pss),
                    median(after_other_rss));
    }
    std::printf("\n");
}

void print_ratios(const Subject& program, const Subject& floor) {
    std::vector<double> first, later;
    for (std::size_t i = 0; i < program.runs.size(); ++i) {
        first.push_back(program.runs[i].first_picture / floor.runs[i].first_picture);
        later.push_back(median(program.runs[i].later_pictures) /
                        median(floor.runs[i].later_pictures));
    }
    std::printf("  %s against %s, median of the runs' ratios: first picture %.2fx, later %.2fx\n",
                program.name.c_str(), floor.name.c_str(), median(first), median(later));
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    bool opengl = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--opengl") {
            opengl = true;
        } else {
            runs = std::max(1, std::atoi(argv[i]));
        }
    }
    pricelookup::test::clear_proxy_environment();
    // The web engine as the user runs it: with-xvfb.sh turns the GPU off for the tests,
    // measure-preview.sh hands the user's own setting through.
    if (const char* flags = std::getenv("PRICELOOKUP_BENCH_CHROMIUM_FLAGS")) {
        if (*flags == '\0') {
            ::unsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        } else {
            ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags, 1);
        }
    }

    try {
        std::vector<std::unique_ptr<PictureServer>> pictures;
        Setup setup{PROGRAM_UNDER_MEASURE, MINIMAL_WEB_VIEW, PLAIN_WIDGETS_WINDOW, {}, {}};
        std::vector<Entry> entries;
        for (std::size_t i = 0; i < picture_colours.size(); ++i) {
            pictures.push_back(
                std::make_unique<PictureServer>("image/png", png_of(picture_colours[i])));
            setup.picture_urls.push_back(pictures.back()->url("/picture.png"));
            Entry e;
            e.name = "TV " + std::to_string(i + 1);
            e.picture = setup.picture_urls.back();
            entries.push_back(e);
        }
        setup.page = "<html><body><ul>\n";
        for (const Entry& e : entries) setup.page += pricelookup::test::entry_markup(e);

        std::vector<Subject> subjects{{"program", Subject::Kind::program, {}, {}},
                                      {"minimal web view", Subject::Kind::floor, {}, {}}};
        if (opengl) {
            subjects.push_back(
                {"program on OpenGL",
                 Subject::Kind::program,
                 {{"QSG_RHI_BACKEND", "opengl"}, {"QT_XCB_GL_INTEGRATION", "xcb_glx"}},
                 {}});
        }
        subjects.push_back({"plain Qt Widgets", Subject::Kind::plain, {}, {}});

        Screen screen;
        for (int run = 0; run < runs; ++run) {
            std::printf("run %d of %d\n", run + 1, runs);
            // Alternated: each program goes first in turn, so that neither always
            // meets the machine as the other left it.
            for (std::size_t k = 0; k < subjects.size(); ++k) {
                Subject& s = subjects[(k + static_cast<std::size_t>(run)) % subjects.size()];
                s.runs.push_back(measure(screen, setup, s));
                print_figures(s.name, s.runs.back(), s.kind != Subject::Kind::plain);
            }
        }
        std::printf("medians of %d runs\n", runs);
        for (const Subject& s : subjects) print_medians(s);
        print_ratios(subjects[0], subjects[1]);
        if (opengl) print_ratios(subjects[2], subjects[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "preview_on_screen_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
