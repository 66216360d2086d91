// The real program, driven from outside as a user would drive it. The test that
// starts it names what to do in PRICELOOKUP_DRIVER_ACTION and where to write what
// happened in PRICELOOKUP_DRIVER_REPORT (one line per fact, appended, so that an
// instance started by "刷新" reports into the same file).
//
// Actions: idle (nothing: the test types on the X server itself or sends a signal), close (the
// close box), escape (Esc in the focused control), refresh (the first instance chooses "刷新", the
// instance it starts closes), refresh-steps (the same, but the instance it starts runs the steps),
// refresh-gone (the program file is deleted first), fatal (a run-time error with code 7),
// throw-in-thread (an allocation of 64 TiB fails on a thread of the program's own, where
// no handler can catch it), thread-fails (the address space is limited to what is mapped, then a
// QThread is started and waited for, as the toolkit waits for its own threads),
// start-fails (creating the main window throws; the error box is answered), start-box (the
// error box of a failed start is answered, should there be one),
// screenshot (PRICELOOKUP_DRIVER_SHOT gets a picture of the window in its frame, then close), steps
// (the steps of PRICELOOKUP_DRIVER_STEPS, one after another; see run_steps).
// PRICELOOKUP_DRIVER_CATALOGUE, when set, is the catalogue host searched.
// PRICELOOKUP_DRIVER_ANSWER_BOX, when set, has any action answer a run-time error box
// that opens, as start-box does. PRICELOOKUP_DRIVER_MAIN_MARK, when set, is a file made
// as main begins: the libraries were loaded and their initialisers ran.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSemaphore>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "app/qt_controls.h"
#include "app/qt_shell.h"
#include "gbk/gbk_text.h"
#include "lifecycle/program_end.h"
#include "lifecycle/program_path.h"
#include "ui/main_window.h"
#include "ui/preview_pane.h"
#include "ui/qt_text.h"
#include "ui/result_list.h"

namespace {

using namespace pricelookup;

// The keyword box, for the report of what it held when the program ended.
QPointer<QLineEdit> keyword_box;
// The control operations the "box" step opens its box through.
app::QtControls* box_controls = nullptr;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void report(const std::string& line) {
    std::ofstream(environment("PRICELOOKUP_DRIVER_REPORT"), std::ios::app) << line << "\n";
}

int instances_reported() {
    std::ifstream in(environment("PRICELOOKUP_DRIVER_REPORT"));
    int count = 0;
    for (std::string line; std::getline(in, line);) count += line.rfind("started ", 0) == 0;
    return count;
}

// Where status parts 0 and 1 are on the screen: "x,y,width,height".
std::string status_texts_on_screen(const ui::MainWindow& window) {
    const QLabel* first = window.status_part(0);
    const QLabel* second = window.status_part(1);
    const QRect area = QRect(first->mapToGlobal(QPoint(0, 0)), first->size())
                           .united(QRect(second->mapToGlobal(QPoint(0, 0)), second->size()));
    return std::to_string(area.x()) + "," + std::to_string(area.y()) + "," +
           std::to_string(area.width()) + "," + std::to_string(area.height());
}

std::string focus_name(const ui::MainWindow& window) {
    const QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr) return "none";
    if (focused == window.keyword_box()) return "keyword_box";
    return focused->metaObject()->className();
}

// Closes the next message box once it is open, reporting its caption, icon and text.
void answer_next_message_box() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
        QTimer::singleShot(20, answer_next_message_box);
        return;
    }
    // GBK as the program's texts are; where the system cannot convert GBK, UTF-8 marked so.
    auto gbk_or_utf8 = [](const QString& shown) {
        try {
            return ui::to_gbk(shown);
        } catch (const std::exception&) {
            return "utf8:" + shown.toStdString();
        }
    };
    std::string text = gbk_or_utf8(box->text());
    for (char& c : text) {
        if (c == '\n') c = '|';
    }
    report("box caption=" + gbk_or_utf8(box->windowTitle()) +
           " critical=" + std::to_string(box->icon() == QMessageBox::Critical) + " text=" + text);
    box->button(QMessageBox::Ok)->click();
}

// One line with what the window shows: rows (their product names), status parts 0
// and 1 and whether "上一页" is in the menu.
void report_state(ui::MainWindow& window, const std::string& label) {
    const ui::ResultList& list = *window.result_list();
    std::string names;
    for (int row = 0; row < list.rowCount(); ++row) {
        names += (row == 0 ? "" : "|") + list.cell_bytes(row, 0) + "." + list.cell_bytes(row, 1);
    }
    report("state " + label + " rows=" + std::to_string(list.rowCount()) +
           " status0=" + ui::to_gbk(window.status_part(0)->text()) +
           " status1=" + ui::to_gbk(window.status_part(1)->text()) + " previous=" +
           (window.is_menu_item_hidden(controls::MenuItem::previous_page) ? "hidden" : "shown") +
           " names=" + names);
}

// One line with the preview pane's state and the clipboard's text.
void report_pane(ui::MainWindow& window, const std::string& label) {
    const ui::PreviewPane& pane = *window.preview_pane();
    report("pane " + label + " view=" + std::to_string(pane.view() != nullptr) +
           " navigations=" + std::to_string(pane.navigations()) +
           " clipboard=" + ui::to_gbk(QGuiApplication::clipboard()->text()));
}

// Types `text` into `box` as a user does: ASCII as key presses, other characters as an
// input method commits them (Chinese is never a key of its own).
void type_into(QLineEdit* box, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(box, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(box, &commit);
        }
    }
}

void save_screenshot(const QWidget& window, const std::string& path) {
    const QRect frame = window.frameGeometry();
    QGuiApplication::primaryScreen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .save(QString::fromStdString(path));
}

// Every cell of every row, one line a row.
void report_cells(ui::MainWindow& window, const std::string& label) {
    const ui::ResultList& list = *window.result_list();
    for (int row = 0; row < list.rowCount(); ++row) {
        std::string line = "cells " + label + " " + std::to_string(row);
        for (int column = 0; column < list.columnCount(); ++column) {
            line += (column == 0 ? " " : "\t") + list.cell_bytes(row, column);
        }
        report(line);
    }
}

// Reports every dialog of the preview page as it opens, from now on: "page-dialog N
// wid=W", N counting from 1 and W the main window's X window, for a close request.
void watch_page_dialogs(ui::MainWindow& window) {
    auto* look = new QTimer(&window);
    look->setInterval(20);
    QObject::connect(look, &QTimer::timeout, &window, [&window] {
        static int reported = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (dialog == nullptr || !dialog->isVisible() ||
                dialog->property("reported").toBool()) {
                continue;
            }
            // A dialog is a window of its own: its parents lead to the pane, not isAncestorOf.
            const QWidget* up = dialog->parentWidget();
            while (up != nullptr && up != window.preview_pane()) up = up->parentWidget();
            if (up == nullptr) continue;
            dialog->setProperty("reported", true);
            report("page-dialog " + std::to_string(++reported) +
                   " wid=" + std::to_string(window.winId()));
        }
    });
    look->start();
}

// Esc pressed in the focused control: the window's focus widget, which is also the
// one that gets the keys while the window system has not activated the window. Only
// the press: the program acts on it, and Qt's Wayland plugin crashes on the release
// where the compositor has no seat (a headless one), which no user meets.
void press_escape(ui::MainWindow& window) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyPress(focused != nullptr ? focused : window.focusWidget(), Qt::Key_Escape);
}

// Opens a message box through the control operations, from the event loop so that the
// steps go on inside the box's own loop, and reports it once it shows.
void open_box(ui::MainWindow& window) {
    QTimer::singleShot(0, &window, [&window] {
        auto* look = new QTimer(&window);
        look->setInterval(20);
        QObject::connect(look, &QTimer::timeout, &window, [&window, look] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            look->deleteLater();
            look->stop();
            const QWindow* handle = box->windowHandle();
            report("box wid=" + std::to_string(box->winId()) + " transient=" +
                   std::to_string(handle != nullptr &&
                                  handle->transientParent() == window.windowHandle()));
        });
        look->start();
        box_controls->show_message(gbk::text<"测试">, controls::message_information);
    });
}

// One line with the window's sizes as the toolkit sees them: client and outer size,
// whether it is maximised, its minimum and maximum size and its contents' need.
void report_window(ui::MainWindow& window, const std::string& label) {
    const auto size = [](const QSize& s) {
        return std::to_string(s.width()) + "x" + std::to_string(s.height());
    };
    const QWidget* central = window.centralWidget();
    report("window " + label + " client=" + size(window.size()) +
           " outer=" + size(window.frameGeometry().size()) + " maximised=" +
           std::to_string(window.windowHandle()->windowStates().testFlag(Qt::WindowMaximized)) +
           " min=" + size(window.minimumSize()) + " max=" + size(window.maximumSize()) +
           " contents=" + size(window.contents_size()) +
           " central=" + std::to_string(central->x()) + "," + std::to_string(central->y()) + "," +
           size(central->size()) + " status_top=" + std::to_string(window.statusBar()->y()));
}

// Runs the steps from `index` on, each from the event loop, as a user's actions come:
//   type:TEXT      keys typed into the keyword box
//   click          the search button clicked
//   next, previous, first   the menu item chosen
//   wait:MS        nothing for MS milliseconds
//   answer:MS      the next message box is closed MS milliseconds from now
//   close-after:MS the window is closed MS milliseconds from now
//   report:LABEL   a "state LABEL ..." line
//   rows:LABEL     a "cells LABEL ROW ..." line per row, its seven cells separated by tabs
//   click-row:N    a left click on row N of the result list
//   shot:PATH      a picture of the window in its frame, as PNG
//   show:ADDRESS   the preview pane given ADDRESS, as a row click gives it
//   pane:LABEL     a "pane LABEL view=V navigations=N clipboard=TEXT" line: V is 1 when the
//                  pane has its web view; TEXT the clipboard's text, in GBK
//   page-dialogs   from now on a "page-dialog N wid=W" line for each dialog of the page
//   box            a message box opened as the handlers open theirs; once it shows, a
//                  "box wid=W transient=T" line (T: 1 when the window system is told that
//                  the box belongs to the main window); the steps go on while it is open
//   maximise       the window maximised as a title bar's maximise button asks for it
//   window:LABEL   a "window LABEL ..." line: client and outer size, state, min and max
//   escape         Esc pressed in the focused control
//   close          the window closed
//   refresh        "刷新" chosen: the instance it starts runs the steps after this one
void run_steps(ui::MainWindow& window, std::vector<std::string> steps, std::size_t index) {
    if (index >= steps.size()) return;
    const std::string step = steps[index];
    const std::size_t colon = step.find(':');
    const std::string name = step.substr(0, colon);
    const std::string argument = colon == std::string::npos ? "" : step.substr(colon + 1);
    int delay = 0;
    if (name == "type") {
        type_into(window.keyword_box(), ui::to_qstring(argument));
    } else if (name == "click") {
        window.search_button()->click();
    } else if (name == "refresh") {
        std::string rest;
        for (std::size_t i = index + 1; i < steps.size(); ++i) rest += steps[i] + ";";
        ::setenv("PRICELOOKUP_DRIVER_STEPS", rest.c_str(), 1);
        window.menu_action(controls::MenuItem::refresh)->trigger();
        return;
    } else if (name == "next") {
        window.menu_action(controls::MenuItem::next_page)->trigger();
    } else if (name == "previous") {
        window.menu_action(controls::MenuItem::previous_page)->trigger();
    } else if (name == "first") {
        window.menu_action(controls::MenuItem::first_page)->trigger();
    } else if (name == "wait") {
        delay = std::stoi(argument);
    } else if (name == "answer") {
        QTimer::singleShot(std::stoi(argument), answer_next_message_box);
    } else if (name == "close-after") {
        QTimer::singleShot(std::stoi(argument), &window, [&window] { window.close(); });
    } else if (name == "report") {
        report_state(window, argument);
    } else if (name == "click-row") {
        ui::ResultList& list = *window.result_list();
        const QRect cell = list.visualRect(list.model()->index(std::stoi(argument), 1));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
    } else if (name == "shot") {
        save_screenshot(window, argument);
    } else if (name == "rows") {
        report_cells(window, argument);
    } else if (name == "show") {
        window.preview_pane()->show_address(argument);
    } else if (name == "pane") {
        report_pane(window, argument);
    } else if (name == "page-dialogs") {
        watch_page_dialogs(window);
    } else if (name == "box") {
        open_box(window);
    } else if (name == "maximise") {
        window.windowHandle()->setWindowStates(window.windowHandle()->windowStates() ^
                                               Qt::WindowMaximized);
    } else if (name == "window") {
        report_window(window, argument);
    } else if (name == "escape") {
        press_escape(window);
    } else if (name == "close") {
        window.close();
        return;
    }
    QTimer::singleShot(delay, &window, [&window, steps = std::move(steps), index]() mutable {
        run_steps(window, std::move(steps), index + 1);
    });
}

std::vector<std::string> split_steps(const std::string& text) {
    std::vector<std::string> steps;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find(';', start);
        if (end != start) steps.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return steps;
}

// Limits the address space to what the process maps now and 1 MiB more: too little
// for another thread's stack.
void limit_address_space_to_mapped() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmSize:", 0) != 0) continue;
        const rlim_t bytes = std::stoull(line.substr(7)) * 1024 + (rlim_t{1} << 20);
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_AS, &limit);
    }
}

void act(ui::MainWindow& window, app::QtShell& shell, const std::string& action) {
    if (action == "close") {
        window.close();
    } else if (action == "escape") {
        press_escape(window);
    } else if (action == "refresh" || action == "refresh-gone" || action == "refresh-steps") {
        if (instances_reported() > 1) {
            // The new instance: it started, and its work is done unless it has steps.
            if (action == "refresh-steps") {
                run_steps(window, split_steps(environment("PRICELOOKUP_DRIVER_STEPS")), 0);
            } else {
                window.close();
            }
            return;
        }
        if (action == "refresh-gone") std::filesystem::remove(lifecycle::running_program_path());
        window.menu_action(controls::MenuItem::refresh)->trigger();
    } else if (action == "fatal") {
        QTimer::singleShot(0, answer_next_message_box);
        try {
            shell.report_fatal_error(7, gbk::text<"测试错误">);
        } catch (const lifecycle::ProgramEnd&) {
        }
    } else if (action == "throw-in-thread") {
        // Not a new-expression, which the compiler may leave out.
        std::thread([] { ::operator delete(::operator new(std::size_t{1} << 46)); }).join();
        report("thread returned");
    } else if (action == "thread-fails") {
        limit_address_space_to_mapped();
        QSemaphore started;
        std::unique_ptr<QThread> thread(QThread::create([&started] { started.release(); }));
        thread->start();
        started.acquire();
        thread->wait();
        report("thread started");
    } else if (action == "steps") {
        run_steps(window, split_steps(environment("PRICELOOKUP_DRIVER_STEPS")), 0);
    } else if (action == "screenshot") {
        QTimer::singleShot(1500, [&window] {
            save_screenshot(window, environment("PRICELOOKUP_DRIVER_SHOT"));
            window.close();
        });
    }
}

}  // namespace

int main() {
    if (const char* mark = std::getenv("PRICELOOKUP_DRIVER_MAIN_MARK")) {
        ::close(::open(mark, O_WRONLY | O_CREAT, 0644));
    }
    app::ProgramHooks hooks;
    hooks.before_main_window = [] {
        const std::string action = environment("PRICELOOKUP_DRIVER_ACTION");
        if (action != "start-fails" && action != "start-box" &&
            environment("PRICELOOKUP_DRIVER_ANSWER_BOX").empty()) {
            return;
        }
        QTimer::singleShot(0, answer_next_message_box);
        if (action == "start-fails") throw std::runtime_error("the main window cannot be created");
    };
    if (!environment("PRICELOOKUP_DRIVER_CATALOGUE").empty()) {
        hooks.catalogue_host = environment("PRICELOOKUP_DRIVER_CATALOGUE");
    }
    hooks.before_event_loop = [](ui::MainWindow& window, app::QtShell& shell) {
        keyword_box = window.keyword_box();
        // For the end of the process, as the program's own are.
        box_controls = new app::QtControls(window, shell);
        // Wait until the window is active, as it is for a user, before acting; on
        // Wayland, where the tests' compositor has no seat to activate it for, until it
        // shows.
        if (QGuiApplication::platformName() != QLatin1String("wayland")) {
            if (!QTest::qWaitForWindowActive(&window, 10000)) report("never active");
        } else if (!QTest::qWaitForWindowExposed(&window, 10000)) {
            report("never shown");
        }
        // Where a window manager frames the window, wait for the frame to be known.
        for (int i = 0; i < 50 && window.frameGeometry() == window.geometry() &&
                        !environment("PRICELOOKUP_DRIVER_FRAMED").empty();
             ++i) {
            QTest::qWait(100);
        }
        QTest::qWait(200);
        const QRect frame = window.frameGeometry();
        const QRect client = window.geometry();
        std::ostringstream line;
        line << "started pid=" << getpid() << " focus=" << focus_name(window)
             << " frame=" << frame.x() << "," << frame.y() << "," << frame.width() << "x"
             << frame.height() << " client=" << client.width() << "x" << client.height()
             << " status0=" << ui::to_gbk(window.status_part(0)->text())
             << " status=" << status_texts_on_screen(window) << " wid=" << window.winId()
             << " exe=" << lifecycle::running_program_path()
             << " desktop=" << QGuiApplication::desktopFileName().toStdString()
             << " qt=" << qVersion()
             << " cwd=" << std::filesystem::current_path().string();  // last: it may hold spaces
        report(line.str());
        const std::string action = environment("PRICELOOKUP_DRIVER_ACTION");
        QTimer::singleShot(0, &window, [&window, &shell, action] { act(window, shell, action); });
    };
    hooks.after_exit_cleanup = [] {
        // Still there on the roads where the window is closed.
        if (keyword_box)
            report("cleanup keyword=" + ui::to_gbk(keyword_box->text()));
        else
            report("cleanup");
    };
    const int code = app::run_program(hooks);
    report("exit " + std::to_string(code));
    return code;
}
