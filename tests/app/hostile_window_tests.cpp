// Hostile input that reaches the window itself rather than the fetch: a huge field in
// the result list, and picture pages that open dialogs without end, run a script that
// never ends or allocate without end. The real window, wired as the program wires it,
// against servers on 127.0.0.1; the ways out of the real program, in a process of its
// own, against the same servers. Each case is a ctest test of its own (see CMakeLists.txt).

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QEventLoop>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gbk/gbk_text.h"
#include "tests/app/wired_window_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/listing_pages.h"
#include "tests/support/loopback_server.h"
#include "tests/support/report_file.h"
#include "tests/support/web_view.h"
#include "tests/support/x11_close_request.h"
#include "tests/view/support/picture_server.h"
#include "ui/main_window.h"
#include "ui/preview_pane.h"
#include "ui/qt_text.h"
#include "ui/renderer_memory_watch.h"
#include "ui/result_list.h"

namespace pricelookup::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using pricelookup::test::PictureServer;
using test::count_starting_with;
using test::Entry;
using test::LoopbackServer;
using test::page_of;
using test::read_lines;
using test::Reply;

long long milliseconds(Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// Runs an event loop until `done` holds or `limit` has passed; gives whether it held.
// The web engine's dialogs run loops of their own inside its calls, and timers fire
// inside those too, so `done` is looked at from a timer.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    if (done()) return true;
    QEventLoop loop;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    look.start();
    loop.exec();
    return done();
}

// Whether `widget` lies inside `ancestor` (parent after parent).
bool inside(const QWidget* widget, const QWidget* ancestor) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (widget == ancestor) return true;
    }
    return false;
}

// The page's dialogs that are open now: visible dialogs that belong to the pane.
std::vector<QDialog*> open_page_dialogs(const QWidget& pane) {
    std::vector<QDialog*> dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog != nullptr && dialog->isVisible() && inside(dialog, &pane))
            dialogs.push_back(dialog);
    }
    return dialogs;
}

// Closes every dialog of the page as it opens, as a user pressing OK does, and counts
// them. A confirm is answered "OK", a prompt with the text it offers.
class DialogCloser {
  public:
    explicit DialogCloser(const QWidget& pane) : m_pane(pane) {
        m_look.setInterval(20);
        QObject::connect(&m_look, &QTimer::timeout, [this] { close_open(); });
        m_look.start();
    }
    int count() const { return m_count; }

  private:
    void close_open() {
        for (QDialog* dialog : open_page_dialogs(m_pane)) {
            // Marked, not remembered by address: the next dialog may reuse the address.
            if (dialog->property("closed_by_test").toBool()) continue;
            dialog->setProperty("closed_by_test", true);
            ++m_count;
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                    ok->click();
                    continue;
                }
            }
            dialog->accept();
        }
    }

    const QWidget& m_pane;
    QTimer m_look;
    int m_count = 0;
};

// ---- The processes of the web engine, from /proc ----

struct ProcessTimes {
    pid_t pid;
    pid_t parent;
    long long cpu_ticks;  // user and system time
};

std::map<pid_t, ProcessTimes> all_processes() {
    std::map<pid_t, ProcessTimes> processes;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat)) continue;
        // "pid (comm) state ppid ..."; the command name may hold spaces and brackets.
        const std::size_t after_name = stat.rfind(')');
        if (after_name == std::string::npos) continue;
        std::istringstream fields(stat.substr(after_name + 2));
        std::string state;
        long long parent = 0;
        fields >> state >> parent;
        std::string skipped;
        for (int field = 5; field < 14; ++field) fields >> skipped;
        long long user = 0;
        long long system = 0;
        fields >> user >> system;
        const pid_t pid = std::stoi(name);
        processes[pid] = {pid, static_cast<pid_t>(parent), user + system};
    }
    return processes;
}

std::string command_line(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    std::string line;
    for (std::string argument; std::getline(in, argument, '\0');) line += argument + " ";
    return line;
}

// The CPU time, in ticks, of each renderer process of this process's web engine. The
// engine starts its zygote processes as children of this one, and each renderer is
// forked from a zygote (keeping the zygote's command line).
std::map<pid_t, long long> renderer_cpu_ticks() {
    const auto processes = all_processes();
    std::map<pid_t, long long> renderers;
    for (const auto& [pid, process] : processes) {
        const auto parent = processes.find(process.parent);
        if (parent == processes.end() || parent->second.parent != ::getpid()) continue;
        if (command_line(process.parent).find("--type=zygote") != std::string::npos) {
            renderers[pid] = process.cpu_ticks;
        }
    }
    return renderers;
}

double ticks_per_second() {
    return static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// ---- The window in this process ----

class HostileWindow : public WiredWindowTest {
  protected:
    // A left click on the centre of `row`, through the window system's path; the
    // confirmation box it opens is closed with OK. Gives how long the click blocked.
    Clock::duration click_row(int row) {
        bool closed = false;
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible() || inside(box, window->preview_pane())) return;
            look.stop();
            closed = true;
            box->button(QMessageBox::Ok)->click();
        });
        look.start();
        const ui::ResultList* list = window->result_list();
        const QPoint centre = list->visualRect(list->model()->index(row, 1)).center();
        const auto start = Clock::now();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          list->viewport()->mapTo(window.get(), centre));
        const auto blocked = Clock::now() - start;
        EXPECT_TRUE(closed) << "the click on row " << row << " confirmed with a box";
        return blocked;
    }

    // A full repaint of the list's rows, drawn before it returns.
    Clock::duration repaint_rows() {
        QWidget* viewport = window->result_list()->viewport();
        const auto start = Clock::now();
        viewport->repaint();
        return Clock::now() - start;
    }

    // The colour the X server shows in the middle of the preview pane.
    QColor pane_colour() const {
        const ui::PreviewPane* pane = window->preview_pane();
        const QPoint centre = pane->mapToGlobal(pane->rect().center());
        const QImage shot =
            QGuiApplication::primaryScreen()->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage();
        return shot.isNull() ? QColor() : shot.pixelColor(0, 0);
    }
};

// ---- A huge field in the result list ----

TEST_F(HostileWindow, AHugeNameIsListedWholeAndTheListRepaintsInMilliseconds) {
    constexpr std::size_t huge = 15'000'000;  // inside the 16 MiB body cap
    std::vector<Entry> listed(3);
    for (std::size_t i = 0; i < listed.size(); ++i) {
        listed[i].name = "TV-" + std::to_string(i + 1);
        listed[i].picture = "http://127.0.0.1:9/p/" + std::to_string(i + 1) + ".jpg";
    }
    listed[1].name = std::string(huge, 'A');
    // The entry's markup names the product twice; the second time (a picture's alt
    // text, not read) stays short, so that the page fits the body cap.
    std::string body = page_of({listed[0]});
    Entry marked = listed[1];
    marked.name = "@name@";
    std::string huge_entry = test::entry_markup(marked);
    huge_entry.replace(huge_entry.rfind(marked.name), marked.name.size(), "TV-2");
    huge_entry.replace(huge_entry.find(marked.name), marked.name.size(), listed[1].name);
    body += huge_entry + test::entry_markup(listed[2]);
    LoopbackServer server({Reply{test::page_response(body)}});
    open_window("127.0.0.1:" + std::to_string(server.port()));

    const auto searched = search();
    ASSERT_EQ(window->result_list()->rowCount(), 3);
    EXPECT_EQ(part_text(0), gbk::text<"当前页共搜到3条结果">);
    // The cell keeps every byte the page gave.
    const std::string name = controls->get_cell_text(1, 1);
    EXPECT_EQ(name.size(), huge);
    EXPECT_EQ(name, listed[1].name);
    EXPECT_EQ(controls->get_cell_text(2, 1), "TV-3");

    // The row is on the screen; each repaint, after a hover too, is quick.
    QTest::qWait(100);
    const auto first = repaint_rows();
    const ui::ResultList* list = window->result_list();
    const QPoint on_huge_row = list->visualRect(list->model()->index(1, 1)).center();
    QTest::mouseMove(window->windowHandle(), list->viewport()->mapTo(window.get(), on_huge_row));
    const auto after_hover = repaint_rows();
    RecordProperty("search_ms", static_cast<int>(milliseconds(searched)));
    RecordProperty("repaint_ms", static_cast<int>(milliseconds(first)));
    RecordProperty("repaint_after_hover_ms", static_cast<int>(milliseconds(after_hover)));
    EXPECT_LT(first, 1s) << "ms: " << milliseconds(first);
    EXPECT_LT(after_hover, 1s) << "ms: " << milliseconds(after_hover);

    // A click on the row gives the clipboard and the pane exactly what the page gave.
    const auto clicked = click_row(1);
    const auto after_click = repaint_rows();
    RecordProperty("click_ms", static_cast<int>(milliseconds(clicked)));
    RecordProperty("repaint_after_click_ms", static_cast<int>(milliseconds(after_click)));
    EXPECT_EQ(ui::to_gbk(QGuiApplication::clipboard()->text()), listed[1].name);
    EXPECT_EQ(window->preview_pane()->address(), listed[1].picture);
    EXPECT_LT(after_click, 1s) << "ms: " << milliseconds(after_click);
    EXPECT_LT(clicked, 5s) << "ms: " << milliseconds(clicked);
}

// ---- Picture pages that open dialogs ----

// Six dialogs of all three kinds, then the answers in the title: past the third,
// confirm() gives false and prompt() null (joined as the empty text).
const std::string dialogs_page =
    "<!doctype html><html><head><title>start</title></head><body><script>"
    "var answers = [];"
    "alert('a1'); answers.push(confirm('c1')); answers.push(prompt('p1', 'd'));"
    "answers.push(confirm('c2')); alert('a2'); answers.push(prompt('p2', 'd'));"
    "document.title = 'done ' + answers.join(',');"
    "</script></body></html>";

TEST_F(HostileWindow, APageOpensAtMostThreeDialogsForEachAddressShown) {
    PictureServer server("text/html; charset=utf-8", dialogs_page);
    open_window();
    ui::PreviewPane& pane = *window->preview_pane();
    DialogCloser closer(pane);
    const auto title_is = [&](const QString& title) {
        return
            [&pane, title] { return pane.view() != nullptr && web_view(pane)->title() == title; };
    };
    const QString answered = QStringLiteral("done true,d,false,");

    controls->show_address(server.url("/dialogs.html"));
    ASSERT_TRUE(wait_until(title_is(answered), 60s))
        << "dialogs: " << closer.count()
        << ", title: " << (pane.view() ? web_view(pane)->title().toStdString() : "no view");
    EXPECT_EQ(closer.count(), 3);

    // The next address the pane is given may open its own three, and no more.
    controls->show_address(server.url("/dialogs.html"));
    ASSERT_TRUE(wait_until([&] { return closer.count() >= 6 && title_is(answered)(); }, 60s))
        << "dialogs: " << closer.count();
    wait_until([] { return false; }, 500ms);  // time for a wrong seventh to open
    EXPECT_EQ(closer.count(), 6);
    EXPECT_EQ(server.count("/dialogs.html"), 2);
}

// ---- A picture page whose script never ends ----

TEST_F(HostileWindow, AScriptThatNeverEndsStopsBurningOnceThePaneShowsTheNextPicture) {
    // Blue all over the pane once drawn.
    PictureServer server("image/svg+xml",
                         "<svg xmlns='http://www.w3.org/2000/svg' width='2000' height='2000'>"
                         "<rect width='2000' height='2000' fill='rgb(0,0,255)'/></svg>");
    struct Case {
        const char* name;
        const char* path;
        const char* script;
    };
    // A page that spins while it loads never finishes its load; one that starts to
    // spin after its load looks like a page that may take the next address.
    const Case cases[] = {
        {"spins while it loads", "/spin.html", "while (true) {}"},
        {"spins after its load", "/spin-later.html",
         "setTimeout(function () { while (true) {} }, 300);"},
    };
    for (const Case& c : cases) {
        server.serve_also(c.path, "text/html; charset=utf-8",
                          std::string("<!doctype html><html><head><title>spin</title></head><body>"
                                      "<script>") +
                              c.script + "</script></body></html>");
    }
    open_window();
    const double tick = 1.0 / ticks_per_second();

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::map<pid_t, long long> before = renderer_cpu_ticks();
        controls->show_address(server.url(c.path));
        // The renderer that runs the script: the one that has burnt half a second since.
        pid_t spinning = 0;
        ASSERT_TRUE(wait_until(
            [&] {
                for (const auto& [pid, ticks] : renderer_cpu_ticks()) {
                    const auto earlier = before.find(pid);
                    const long long start = earlier == before.end() ? 0 : earlier->second;
                    if (static_cast<double>(ticks - start) * tick >= 0.5) spinning = pid;
                }
                return spinning != 0;
            },
            60s))
            << "no renderer ran the endless script; requests: " << server.targets().size();

        const std::string picture = server.url("/pic/" + std::to_string(i + 1) + ".svg");
        controls->show_address(picture);
        const auto blue = [&] {
            const QColor colour = pane_colour();
            return colour.blue() > 200 && colour.red() < 60 && colour.green() < 60;
        };
        ASSERT_TRUE(wait_until(blue, 60s))
            << "the picture from the same host was not drawn; the pane shows "
            << pane_colour().name().toStdString() << ", the view is at "
            << web_view(*window->preview_pane())->url().toString().toStdString();
        EXPECT_EQ(web_view(*window->preview_pane())->url(), QUrl(ui::to_qstring(picture)));

        // Once the picture is shown, the old renderer has stopped, or gone.
        wait_until([] { return false; }, 500ms);
        const auto cpu_of_spinning = [&] {
            const auto now = renderer_cpu_ticks();
            const auto found = now.find(spinning);
            return found == now.end() ? -1LL : found->second;
        };
        const long long start = cpu_of_spinning();
        const auto measured_from = Clock::now();
        wait_until([] { return false; }, 3s);
        const long long end = cpu_of_spinning();
        const double seconds = std::chrono::duration<double>(Clock::now() - measured_from).count();
        const double burnt = (start < 0 || end < 0) ? 0.0 : static_cast<double>(end - start) * tick;
        EXPECT_LT(burnt, 0.1 * seconds)
            << "the old renderer burnt " << burnt << " s of CPU in " << seconds << " s";
        EXPECT_TRUE(blue()) << "the picture stays drawn";
        // Back to white before the next case, so that its picture is seen arriving.
        controls->show_address("");
        ASSERT_TRUE(wait_until([&] { return !blue(); }, 30s));
    }
}

// ---- Picture pages that allocate without end ----

// The memory the web engine's processes (every descendant of this process) hold
// together: what no file stands behind, RssAnon and RssShmem.
std::size_t engine_memory() {
    const auto processes = all_processes();
    const auto descends = [&processes](pid_t pid) {
        for (int depth = 0; depth < 4; ++depth) {
            const auto found = processes.find(pid);
            if (found == processes.end()) return false;
            pid = found->second.parent;
            if (pid == ::getpid()) return true;
        }
        return false;
    };
    std::size_t total = 0;
    for (const auto& [pid, process] : processes) {
        if (!descends(pid)) continue;
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("RssAnon:", 0) == 0 || line.rfind("RssShmem:", 0) == 0) {
                total += std::stoull(line.substr(line.find(':') + 1)) * 1024;
            }
        }
    }
    return total;
}

// Ends every renderer of this process's web engine: the test's own guard, should the
// pane's bound not hold, so that the machine never pays for it.
void end_renderers() {
    for (const auto& [pid, ticks] : renderer_cpu_ticks()) ::kill(pid, SIGKILL);
}

std::string nested_use_svg(int levels, int copies) {
    std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
        " width='300' height='300'><defs><g id='l0'><rect width='3' height='3' fill='red'/></g>";
    for (int level = 1; level <= levels; ++level) {
        svg += "<g id='l" + std::to_string(level) + "'>";
        for (int copy = 0; copy < copies; ++copy) {
            svg += "<use xlink:href='#l" + std::to_string(level - 1) + "' x='" +
                   std::to_string(copy) + "'/>";
        }
        svg += "</g>";
    }
    return svg + "</defs><use xlink:href='#l" + std::to_string(levels) + "'/></svg>";
}

TEST_F(HostileWindow, APageThatGrowsPastTheMemoryBoundIsEndedAndTheNextPictureLoads) {
    PictureServer server("image/svg+xml",
                         "<svg xmlns='http://www.w3.org/2000/svg' width='2000' height='2000'>"
                         "<rect width='2000' height='2000' fill='rgb(0,0,255)'/></svg>");
    struct Case {
        const char* name;
        const char* path;
        const char* type;
        std::string body;
    };
    const auto page = [](const std::string& script) {
        return "<!doctype html><html><body><script>" + script + "</script></body></html>";
    };
    const Case cases[] = {
        {"script buffers", "/buffers.html", "text/html; charset=utf-8",
         page("var kept = []; setInterval(function () { for (var i = 0; i < 4; ++i) {"
              " var b = new ArrayBuffer(16 << 20); new Uint8Array(b).fill(1); kept.push(b); } }, "
              "10);")},
        {"canvases", "/canvas.html", "text/html; charset=utf-8",
         page("var kept = []; setInterval(function () { var c = document.createElement('canvas');"
              " c.width = 4096; c.height = 2048; var g = c.getContext('2d'); g.fillStyle = 'red';"
              " g.fillRect(0, 0, 4096, 2048); kept.push(g.getImageData(0, 0, 4096, 2048)); }, "
              "10);")},
        {"decoded images", "/images.html", "text/html; charset=utf-8",
         page("var kept = []; var n = 0; setInterval(function () { var i = new Image();"
              " i.src = '/big.svg?' + (n++); i.decode().then(function () { kept.push(i); }, "
              "function () {});"
              " document.body.appendChild(i); }, 20);")},
        {"SVG of nested <use>, no script", "/use.svg", "image/svg+xml", nested_use_svg(9, 10)},
    };
    for (const Case& c : cases) server.serve_also(c.path, c.type, c.body);
    server.serve_also("/big.svg", "image/svg+xml",
                      "<svg xmlns='http://www.w3.org/2000/svg' width='4000' height='4000'>"
                      "<rect width='4000' height='4000' fill='green'/></svg>");
    open_window();
    ui::PreviewPane& pane = *window->preview_pane();
    const auto blue = [&] {
        const QColor colour = pane_colour();
        return colour.blue() > 200 && colour.red() < 60 && colour.green() < 60;
    };
    const auto white = [&] {
        const QColor colour = pane_colour();
        return colour.red() > 240 && colour.green() > 240 && colour.blue() > 240;
    };
    controls->show_address(server.url("/pic/0.svg"));
    ASSERT_TRUE(wait_until(blue, 60s)) << "the first picture was not drawn";
    ASSERT_NE(pane.memory_watch(), nullptr);

    // A low bound for the test, so that it costs the machine little: 256 MiB above what
    // the engine holds with a picture shown.
    const std::size_t idle = engine_memory();
    const std::size_t bound = idle + (std::size_t{256} << 20);
    // Past this the test ends the renderers itself and fails.
    const std::size_t guard = bound + (std::size_t{768} << 20);
    pane.set_memory_bound(bound);
    RecordProperty("idle_mib", static_cast<int>(idle >> 20));

    int picture = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int ended_before = pane.memory_watch()->renderers_ended();
        const auto start = Clock::now();
        controls->show_address(server.url(c.path));
        std::size_t peak = 0;
        bool guarded = false;
        const bool ended = wait_until(
            [&] {
                const std::size_t now = engine_memory();
                peak = std::max(peak, now);
                if (now > guard) {
                    guarded = true;
                    end_renderers();
                }
                return guarded || pane.memory_watch()->renderers_ended() > ended_before;
            },
            60s);
        const auto took = Clock::now() - start;
        const std::string name = std::string(c.name).substr(0, std::string(c.name).find(' '));
        RecordProperty(
            name + "_peak_above_bound_mib",
            static_cast<int>((static_cast<long long>(peak) - static_cast<long long>(bound)) >> 20));
        RecordProperty(name + "_ms", static_cast<int>(milliseconds(took)));
        EXPECT_FALSE(guarded) << "the engine held " << (peak >> 20) << " MiB, the bound is "
                              << (bound >> 20);
        ASSERT_TRUE(ended) << "the page was not ended; peak " << (peak >> 20) << " MiB, bound "
                           << (bound >> 20);
        // Sampled every 20 ms, the page is seen well on its way to the bound.
        EXPECT_GT(peak, idle + (std::size_t{128} << 20))
            << "the page grew to " << (peak >> 20) << " MiB";
        // What the watch saw when it ended the page: past the bound by what the page
        // allocates between two of its looks.
        const std::size_t held = pane.memory_watch()->held_when_last_ended();
        RecordProperty(
            name + "_ended_at_mib_above_bound",
            static_cast<int>((static_cast<long long>(held) - static_cast<long long>(bound)) >> 20));
        EXPECT_LT(held, bound + (std::size_t{384} << 20)) << "held " << (held >> 20) << " MiB";
        EXPECT_LT(peak, bound + (std::size_t{384} << 20))
            << "peak " << (peak >> 20) << " MiB, bound " << (bound >> 20) << " MiB";

        // The pane shows blank, and the next picture loads in a new renderer.
        EXPECT_TRUE(wait_until([&] { return web_view(pane)->url() == QUrl("about:blank"); }, 30s))
            << web_view(pane)->url().toString().toStdString();
        EXPECT_TRUE(wait_until(white, 30s)) << pane_colour().name().toStdString();
        const std::string next = server.url("/pic/" + std::to_string(picture++) + ".svg");
        controls->show_address(next);
        EXPECT_TRUE(wait_until(blue, 60s)) << "the next picture was not drawn";
        EXPECT_LT(engine_memory(), bound) << "what the ended page held is given back";
    }
}

// ---- The ways out of the real program while a page's dialog is open ----

// Sends the window manager's close request for `window`, as a window manager does when
// the user clicks the close box of the window's frame.
bool send_close_request(xcb_window_t window) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return false;
    }
    // Checked: the server has delivered the event before the connection goes.
    const bool sent = test::send_close_request(connection, window);
    xcb_disconnect(connection);
    return sent;
}

// The real program (the driver build of it) in a process of its own, showing a page
// that calls alert() in an endless loop.
class TrappingPage : public ::testing::Test {
  protected:
    void SetUp() override {
        m_directory = fs::temp_directory_path() /
                      ("pricelookup-hostile-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_directory);
    }
    void TearDown() override {
        if (m_program > 0 && ::waitpid(m_program, nullptr, WNOHANG) == 0) {
            ::kill(m_program, SIGKILL);
            ::waitpid(m_program, nullptr, 0);
        }
        fs::remove_all(m_directory);
    }

    fs::path report() const { return m_directory / "report.txt"; }

    // Starts the program, has it show the trap page and waits for the page's first
    // dialog; gives the main window's X window.
    xcb_window_t start_with_dialog_open() {
        const pid_t program = test::start_child(
            {PROGRAM_DRIVER},
            test::environment_with({
                "PRICELOOKUP_DRIVER_REPORT=" + report().string(),
                "PRICELOOKUP_DRIVER_ACTION=steps",
                "PRICELOOKUP_DRIVER_STEPS=page-dialogs;show:" + m_page.url("/trap.html"),
            }));
        if (program < 0) return 0;
        m_program = program;
        if (!wait_for_lines("page-dialog ", 1, 90s)) return 0;
        const std::vector<std::string> lines = read_lines(report());
        for (const std::string& line : lines) {
            const std::size_t at = line.find(" wid=");
            if (line.rfind("page-dialog ", 0) == 0 && at != std::string::npos) {
                return static_cast<xcb_window_t>(std::stoul(line.substr(at + 5)));
            }
        }
        return 0;
    }

    bool wait_for_lines(std::string_view prefix, std::size_t count, std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            if (count_starting_with(read_lines(report()), prefix) >= count) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // Whether the program has ended by now; its exit status in `code` if so.
    bool ended(int& code) {
        int status = 0;
        if (::waitpid(m_program, &status, WNOHANG) != m_program) return false;
        m_program = 0;
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
        return true;
    }

    // Waits at most `limit` for the program to end; its exit status, or -1 if it did not.
    int wait_for_end(std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        int code = -1;
        while (!ended(code) && Clock::now() < deadline) std::this_thread::sleep_for(50ms);
        return code;
    }

    PictureServer m_page{"text/html; charset=utf-8",
                         "<!doctype html><html><body><script>for (;;) alert('x');</script>"
                         "</body></html>"};
    pid_t m_program = 0;

  private:
    fs::path m_directory;
};

TEST_F(TrappingPage, TheCloseBoxEndsTheProgramWithZeroWhileTheDialogIsOpen) {
    const xcb_window_t window = start_with_dialog_open();
    ASSERT_NE(window, 0U) << "no dialog of the page opened";
    ASSERT_TRUE(send_close_request(window));
    EXPECT_EQ(wait_for_end(30s), 0) << "the program did not end on the close request";
    const std::vector<std::string> lines = read_lines(report());
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines[lines.size() - 2], "cleanup keyword=") << "the clean-up ran";
    EXPECT_EQ(lines.back(), "exit 0");
}

TEST_F(TrappingPage, EscClosesTheFewDialogsOfThePageAndThenTheProgramWithZero) {
    if (std::system("command -v xdotool > /dev/null") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    ASSERT_NE(start_with_dialog_open(), 0U) << "no dialog of the page opened";
    // Esc as the keyboard sends it, to whichever window has the focus: each closes the
    // dialog that is open, until the page may open no more and the window takes it.
    // After each press, the next one waits for the page's next dialog (and a moment for
    // it to take the focus), or for 2 s once the page has had its three.
    int code = -1;
    int presses = 0;
    for (; presses < 20 && !ended(code); ++presses) {
        const std::size_t dialogs = count_starting_with(read_lines(report()), "page-dialog ");
        EXPECT_EQ(std::system("xdotool key Escape"), 0);
        const auto deadline = Clock::now() + (dialogs >= 3 ? 2s : 10s);
        while (Clock::now() < deadline && !ended(code) &&
               count_starting_with(read_lines(report()), "page-dialog ") == dialogs) {
            std::this_thread::sleep_for(50ms);
        }
        if (m_program == 0) break;
        std::this_thread::sleep_for(300ms);
    }
    if (m_program != 0) code = wait_for_end(10s);
    RecordProperty("escape_presses", presses);
    EXPECT_EQ(code, 0) << "the program did not end after " << presses << " presses of Esc";
    const std::vector<std::string> lines = read_lines(report());
    EXPECT_EQ(count_starting_with(lines, "page-dialog "), 3U);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "exit 0");
}

}  // namespace
}  // namespace pricelookup::app
