// The real program's window under the window managers and compositors that desktops
// run: on Xvfb under openbox (a thin frame), metacity (a tall title bar) and xfwm4
// (wide borders), measured with the X server's own answers; and on a headless weston
// and mutter, where Qt draws the title bar itself, with the libraries the program maps at
// start. The program is the driver build of it
// (program_driver.cpp) in a process of its own; each manager is a ctest test of its
// own (see CMakeLists.txt).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/report_file.h"
#include "tests/support/x11_close_request.h"

namespace pricelookup::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::field;
using test::read_file;

// The definition's outer size, and the largest frame it leaves room for: 4 pixels
// across and 31 top plus bottom.
constexpr int defined_outer_width = 756;
constexpr int defined_outer_height = 590;
constexpr int room_across = 4;
constexpr int room_down = 31;
// The controls' extent below the menu bar.
constexpr int controls_width = 752;
constexpr int controls_height = 520;

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Size& s) {
    return out << s.width << "x" << s.height;
}

// "WxH" → Size.
Size size_of(const std::string& text) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return {};
    return {std::stoi(text.substr(0, x)), std::stoi(text.substr(x + 1))};
}

// ---- The X server's answers ----

class XServer {
  public:
    XServer() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~XServer() { xcb_disconnect(m_connection); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool connected() const { return xcb_connection_has_error(m_connection) == 0; }

    xcb_atom_t atom(std::string_view name) const { return test::intern_atom(m_connection, name); }

    xcb_window_t root() const {
        return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }

    // The size of a window as the server has it: for a client window inside a window
    // manager's frame, its client area.
    std::optional<Size> window_size(xcb_window_t window) const {
        xcb_get_geometry_reply_t* reply =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        if (reply == nullptr) return std::nullopt;
        const Size size{reply->width, reply->height};
        std::free(reply);
        return size;
    }

    // A property of 32-bit values (CARDINAL, ATOM, WINDOW, WM_SIZE_HINTS).
    std::vector<std::uint32_t> values(xcb_window_t window, std::string_view property) const {
        const auto cookie = xcb_get_property(m_connection, 0, window, atom(property),
                                             XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
        std::vector<std::uint32_t> result;
        if (reply != nullptr && reply->format == 32) {
            const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            result.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return result;
    }

    // Sends the manager's close request, as its close box does.
    bool close(xcb_window_t window) const { return test::send_close_request(m_connection, window); }

    // Asks the manager to activate (and so raise) a window, as a click on it does.
    void activate(xcb_window_t window) const {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 2;  // from a pager: the user's own choice
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(m_connection);
    }

    // Where a window stands in the manager's stacking order, bottom first; -1 if absent.
    long stacking_place(xcb_window_t window) const {
        const std::vector<std::uint32_t> order = values(root(), "_NET_CLIENT_LIST_STACKING");
        const auto at = std::find(order.begin(), order.end(), window);
        return at == order.end() ? -1 : at - order.begin();
    }

  private:
    xcb_connection_t* m_connection;
};

// ---- The program in a process of its own ----

class DesktopWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        m_directory = fs::temp_directory_path() /
                      ("pricelookup-desktop-" + std::to_string(getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_directory);
    }
    void TearDown() override {
        if (m_pid > 0) wait_for_exit(5s);
        fs::remove_all(m_directory);
    }

    fs::path report() const { return m_directory / "report.txt"; }
    fs::path errors() const { return m_directory / "stderr.txt"; }

    std::vector<std::string> lines() const { return test::read_lines(report()); }

    // The first line starting with `prefix`, waiting up to `limit` for it.
    std::string wait_for_line(std::string_view prefix, std::chrono::seconds limit = 60s) const {
        const auto deadline = Clock::now() + limit;
        do {
            for (const std::string& line : lines()) {
                if (line.rfind(prefix, 0) == 0) return line;
            }
            std::this_thread::sleep_for(50ms);
        } while (Clock::now() < deadline);
        return {};
    }

    // Starts the driver with `action` and `steps`, its standard error into errors(), with
    // the `extra` variables ("NAME=value") set in the environment.
    void start(const std::string& action, const std::string& steps = "",
               const std::vector<std::string>& extra = {}) {
        std::vector<std::string> settings = extra;
        settings.push_back("PRICELOOKUP_DRIVER_REPORT=" + report().string());
        settings.push_back("PRICELOOKUP_DRIVER_ACTION=" + action);
        settings.push_back("PRICELOOKUP_DRIVER_STEPS=" + steps);
        settings.push_back("PRICELOOKUP_DRIVER_FRAMED=1");
        if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
            settings.push_back("XDG_RUNTIME_DIR=" +
                               test::make_runtime_directory(m_directory).string());
        }
        m_pid = test::start_child({PROGRAM_DRIVER}, test::environment_with(settings),
                                  test::errors_to(errors()));
        ASSERT_GT(m_pid, 0);
    }

    // The exit status, or test::child_killed_after_limit when the program had to be
    // killed after `limit`.
    int wait_for_exit(std::chrono::seconds limit = 60s) {
        return test::wait_for_exit(std::exchange(m_pid, -1), limit);
    }

    bool running() const { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

    // What a "window LABEL" line says about the contents: the client area holds the
    // menu bar, the controls at their places and the status bar, and the size is fixed.
    static void expect_contents_fit(const std::string& window_line, const Size& client) {
        const Size contents = size_of(field(window_line, "contents"));
        EXPECT_GE(contents.width, controls_width);
        EXPECT_GT(contents.height, controls_height);
        EXPECT_GE(client.width, contents.width) << "client " << client << ", contents " << contents;
        EXPECT_GE(client.height, contents.height)
            << "client " << client << ", contents " << contents;
        std::istringstream central(field(window_line, "central"));
        int left = -1;
        int top = -1;
        char comma = 0;
        std::string rest;
        central >> left >> comma >> top >> comma >> rest;
        const Size central_size = size_of(rest);
        EXPECT_EQ(left, 0);
        EXPECT_GE(central_size.width, controls_width) << window_line;
        EXPECT_GE(central_size.height, controls_height) << window_line;
        EXPECT_GE(std::stoi(field(window_line, "status_top")), top + controls_height)
            << "the status bar lies below the controls";
        EXPECT_EQ(field(window_line, "min"), field(window_line, "max")) << "a fixed size";
        EXPECT_EQ(size_of(field(window_line, "min")), client);
    }

    pid_t m_pid = -1;
    fs::path m_directory;
};

// ---- Under an X11 window manager ----

using UnderAWindowManager = DesktopWindow;

TEST_F(UnderAWindowManager, TheClientAreaHoldsTheContentsAndTheBoxStaysAboveTheWindow) {
    const XServer x;
    ASSERT_TRUE(x.connected());
    start("steps", "wait:300;window:framed;box");
    const std::string started = wait_for_line("started ");
    ASSERT_FALSE(started.empty()) << "the program did not start: " << read_file(errors());
    const std::string window_line = wait_for_line("window framed ");
    ASSERT_FALSE(window_line.empty());
    const auto window = static_cast<xcb_window_t>(std::stoul(field(started, "wid")));

    // The client area as the X server has it, the frame as the manager publishes it.
    const std::optional<Size> client = x.window_size(window);
    ASSERT_TRUE(client);
    const std::vector<std::uint32_t> extents = x.values(window, "_NET_FRAME_EXTENTS");
    ASSERT_EQ(extents.size(), 4U) << "left, right, top, bottom";
    const int across = static_cast<int>(extents[0] + extents[1]);
    const int down = static_cast<int>(extents[2] + extents[3]);
    RecordProperty("frame", std::to_string(extents[0]) + "," + std::to_string(extents[1]) + "," +
                                std::to_string(extents[2]) + "," + std::to_string(extents[3]));
    EXPECT_EQ(size_of(field(window_line, "client")), *client) << "Qt and the X server agree";
    expect_contents_fit(window_line, *client);
    const Size outer{client->width + across, client->height + down};
    if (across <= room_across && down <= room_down) {
        EXPECT_EQ(outer, (Size{defined_outer_width, defined_outer_height}))
            << "a frame the definition leaves room for keeps the defined outer size";
    } else {
        EXPECT_GE(outer.width, defined_outer_width);
        EXPECT_GE(outer.height, defined_outer_height);
    }

    // The size hints the manager reads: minimum and maximum both the client size.
    const std::vector<std::uint32_t> hints = x.values(window, "WM_NORMAL_HINTS");
    ASSERT_GE(hints.size(), 9U);
    constexpr std::uint32_t min_size_flag = 16;
    constexpr std::uint32_t max_size_flag = 32;
    EXPECT_TRUE((hints[0] & min_size_flag) != 0 && (hints[0] & max_size_flag) != 0);
    EXPECT_EQ((Size{static_cast<int>(hints[5]), static_cast<int>(hints[6])}), *client) << "minimum";
    EXPECT_EQ((Size{static_cast<int>(hints[7]), static_cast<int>(hints[8])}), *client) << "maximum";
    // What the manager offers on the frame: neither maximise nor resize.
    const std::vector<std::uint32_t> allowed = x.values(window, "_NET_WM_ALLOWED_ACTIONS");
    for (const char* action : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                               "_NET_WM_ACTION_RESIZE"}) {
        EXPECT_EQ(std::count(allowed.begin(), allowed.end(), x.atom(action)), 0) << action;
    }

    // The box stays above the window it blocks, also when the user brings the window
    // forward.
    const std::string box_line = wait_for_line("box ");
    ASSERT_FALSE(box_line.empty());
    const auto box = static_cast<xcb_window_t>(std::stoul(field(box_line, "wid")));
    std::this_thread::sleep_for(500ms);
    EXPECT_GT(x.stacking_place(box), x.stacking_place(window));
    x.activate(window);
    std::this_thread::sleep_for(800ms);
    EXPECT_GT(x.stacking_place(box), x.stacking_place(window)) << "after the window was activated";

    // The box's close box closes the box; the window's ends the program with 0.
    ASSERT_TRUE(x.close(box));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(running()) << "closing the box ends nothing";
    ASSERT_TRUE(x.close(window));
    EXPECT_EQ(wait_for_exit(), 0);
    EXPECT_EQ(read_file(errors()), "") << "nothing on standard error";
}

TEST_F(UnderAWindowManager, EscTypedOnTheKeyboardEndsTheProgramWithZero) {
    if (std::system("command -v xdotool > /dev/null") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    start("idle");
    ASSERT_FALSE(wait_for_line("started ").empty()) << read_file(errors());
    EXPECT_EQ(std::system("xdotool key Escape"), 0);
    EXPECT_EQ(wait_for_exit(), 0);
    EXPECT_EQ(read_file(errors()), "");
}

// ---- Under a Wayland compositor ----

using UnderWayland = DesktopWindow;

TEST_F(UnderWayland, NothingIsCutAMaximiseIsHarmlessAndTheBoxBelongsToTheWindow) {
    // Maximise and restore as Qt's own title bar asks for them: the compositor must not
    // end the program for it, and restored the window has its fixed size again.
    start("steps",
          "wait:300;window:shown;maximise;wait:1000;window:maximised;maximise;wait:1000;"
          "window:restored;box;answer:1000;wait:1500;close");
    const std::string started = wait_for_line("started ");
    ASSERT_FALSE(started.empty()) << "the program did not start: " << read_file(errors());
    EXPECT_EQ(field(started, "desktop"), "net.pricelookup.PriceLookup")
        << "the app id names the desktop entry";
    const std::string shown = wait_for_line("window shown ");
    ASSERT_FALSE(shown.empty());
    const Size client = size_of(field(shown, "client"));
    const Size outer = size_of(field(shown, "outer"));
    RecordProperty("client", field(shown, "client"));
    RecordProperty("outer", field(shown, "outer"));
    expect_contents_fit(shown, client);
    if (outer.width - client.width <= room_across && outer.height - client.height <= room_down) {
        EXPECT_EQ(outer, (Size{defined_outer_width, defined_outer_height}));
    }

    const std::string maximised = wait_for_line("window maximised ");
    ASSERT_FALSE(maximised.empty()) << "the program ended: " << read_file(errors());
    const Size enlarged = size_of(field(maximised, "client"));
    EXPECT_GE(enlarged.width, client.width);
    EXPECT_GE(enlarged.height, client.height);
    const std::string restored = wait_for_line("window restored ");
    ASSERT_FALSE(restored.empty()) << "the program ended: " << read_file(errors());
    EXPECT_EQ(field(restored, "maximised"), "0");
    EXPECT_EQ(size_of(field(restored, "client")), client);
    expect_contents_fit(restored, client);

    const std::string box = wait_for_line("box ");
    ASSERT_FALSE(box.empty());
    EXPECT_EQ(field(box, "transient"), "1") << "the compositor is told which window the box blocks";
    // The box answered and the window closed: the program ends with 0.
    EXPECT_EQ(wait_for_exit(), 0);
    EXPECT_EQ(read_file(errors()), "") << "nothing on standard error";
}

// The libraries that EGL brings into a process: the Wayland plugin's EGL integration,
// Mesa's EGL, its drivers (`*_dri.so` up to Mesa 24, `libgallium-*` after) and LLVM, which
// the software driver links. Not among them: libEGL.so.1, the dispatcher that Qt's GUI
// library links anyway, and libgbm, which Debian 13's web engine links.
std::vector<std::string> opengl_stack_mapped(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::vector<std::string> found;
    for (std::string line; std::getline(maps, line);) {
        const std::string name = line.substr(line.rfind('/') + 1);
        for (const char* part :
             {"WaylandEglClientHwIntegration", "libEGL_mesa", "_dri.so", "libgallium", "libLLVM"}) {
            if (name.find(part) != std::string::npos &&
                std::find(found.begin(), found.end(), name) == found.end()) {
                found.push_back(name);
            }
        }
    }
    return found;
}

// Whether the program leaves EGL out on a Qt version ("6.8.2"): where Qt draws its
// Wayland title bar without a client buffer integration, 6.8 on.
bool title_bar_without_buffer_integration(const std::string& version) {
    int major = 0;
    int minor = 0;
    char dot = 0;
    std::istringstream(version) >> major >> dot >> minor;
    return major > 6 || (major == 6 && minor >= 8);
}

TEST_F(UnderWayland, AtStartNoOpenGlIsLoadedUnlessTheUserAsksForIt) {
    enum class Stack { left_out_where_qt_allows, loaded };
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        Stack expected;
    };
    const Case cases[] = {
        {"nothing set", {}, Stack::left_out_where_qt_allows},
        {"the user's buffer integration",
         {"QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=wayland-egl"},
         Stack::loaded},
        {"the user's OpenGL renderer", {"QSG_RHI_BACKEND=opengl"}, Stack::loaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(report());
        start("idle", "", c.environment);
        // Shown, before any picture: what the user's desktop holds while nothing is asked.
        const std::string started = wait_for_line("started ");
        ASSERT_FALSE(started.empty()) << "the program did not start: " << read_file(errors());
        const std::vector<std::string> mapped =
            opengl_stack_mapped(std::stoi(field(started, "pid")));
        std::string names;
        for (const std::string& name : mapped) names += name + " ";
        RecordProperty(std::string("opengl_stack ") + c.name, names);

        // Qt's own title bar is there in every case: the outer size holds it.
        const std::string frame = field(started, "frame");
        const Size outer = size_of(frame.substr(frame.rfind(',') + 1));
        const Size client = size_of(field(started, "client"));
        EXPECT_GT(outer.height - client.height, 20) << "no title bar: " << started;

        const std::string qt = field(started, "qt");
        if (c.expected == Stack::loaded) {
            EXPECT_FALSE(mapped.empty()) << "the user's choice was overridden";
        } else if (title_bar_without_buffer_integration(qt)) {
            EXPECT_TRUE(mapped.empty()) << "loaded on Qt " << qt << ": " << names;
        } else {
            // Qt 6.4 draws its title bar only with a client buffer integration, and its only
            // one starts EGL: the program keeps the title bar.
            RecordProperty(std::string("opengl_stack_kept_for_title_bar ") + c.name, qt);
        }

        // SIGTERM closes the window as its close box does.
        kill(m_pid, SIGTERM);
        EXPECT_EQ(wait_for_exit(), 0);
        EXPECT_EQ(read_file(errors()), "") << "nothing on standard error";
    }
}

TEST_F(UnderWayland, EscEndsTheProgramWithZero) {
    start("escape");
    ASSERT_FALSE(wait_for_line("started ").empty()) << read_file(errors());
    EXPECT_EQ(wait_for_exit(), 0);
    EXPECT_EQ(read_file(errors()), "");
}

}  // namespace
}  // namespace pricelookup::app
