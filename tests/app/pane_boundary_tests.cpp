// Picture pages that try to get out of the preview pane once the user has clicked into
// them (a click through the X server, XTest, so the page's script has a user gesture):
// other programs through a scheme's handler (a recording xdg-open first on PATH), the
// clipboard and the primary selection (read by a second X client, xclip), file
// choosers, printing, full screen, permissions, downloads, the leave-page question and
// keys; and the pane behind a proxy that wants credentials. The real window, wired as
// the program wires it, against servers on 127.0.0.1. Each group is a ctest test of its
// own (see CMakeLists.txt).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gbk/gbk_text.h"
#include "tests/app/wired_window_fixture.h"
#include "tests/support/event_loop_wait.h"
#include "tests/support/listing_pages.h"
#include "tests/support/loopback_server.h"
#include "tests/support/report_file.h"
#include "tests/support/web_view.h"
#include "tests/view/support/picture_server.h"
#include "ui/main_window.h"
#include "ui/page_dialog_texts.h"
#include "ui/preview_pane.h"
#include "ui/qt_text.h"
#include "ui/result_list.h"

namespace pricelookup::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pricelookup::test::PictureServer;
using pricelookup::test::run_event_loop_for;
using pricelookup::test::wait_until;
using test::Entry;
using test::LoopbackServer;
using test::read_file;
using test::Reply;

// The product whose row is clicked: its name is what the clipboard must keep.
const std::string product_name = gbk::text<"索尼 液晶电视 KD-55X80K">;

// What a page tries to put on the clipboard or the selection.
constexpr std::string_view page_text = "HIJACKED";

// A hostile picture page: a green area that fills the pane, and `on_click` run on every
// click the page gets (its title then reads "clicked").
std::string page_clicked_with(std::string_view on_click, std::string_view head = "") {
    return "<!doctype html><html><head><title>ready</title>" + std::string(head) +
           "</head><body style='margin:0'>"
           "<div id='area' style='width:100%;height:100vh;background:#0f0'>HIJACKED</div>"
           "<input type='file' id='file' style='position:absolute;left:4px;top:4px'>"
           "<a id='save' href='/download.bin' download='x.bin'>x</a>"
           "<script>var clicks = 0;"
           "document.addEventListener('click', function (e) {"
           "  if (!e.isTrusted) return;"
           "  try {" +
           std::string(on_click) +
           "  } catch (error) {}"
           "  document.title = 'clicked ' + (++clicks);"
           "});</script></body></html>";
}

// The real window with a row whose picture is a page of `m_pages`, a recording
// xdg-open (and xdg-email) first on PATH, and a second X client to read the clipboard.
class PaneBoundary : public WiredWindowTest {
  protected:
    void SetUp() override {
        WiredWindowTest::SetUp();
        if (std::system("command -v xdotool > /dev/null && command -v xclip > /dev/null") != 0) {
            GTEST_SKIP() << "xdotool and xclip are needed";
        }
        m_directory = fs::temp_directory_path() /
                      ("pricelookup-pane-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_directory / "bin");
        for (const char* launcher : {"xdg-open", "xdg-email", "gio", "kde-open", "gnome-open"}) {
            const fs::path script = m_directory / "bin" / launcher;
            std::ofstream(script) << "#!/bin/sh\necho \"" << launcher << " $*\" >> '"
                                  << launched_record().string() << "'\n";
            fs::permissions(script, fs::perms::owner_all);
        }
        const char* path = std::getenv("PATH");
        m_old_path = path != nullptr ? path : "";
        ::setenv("PATH", ((m_directory / "bin").string() + ":" + m_old_path).c_str(), 1);
    }
    void TearDown() override {
        WiredWindowTest::TearDown();
        if (!m_directory.empty()) {
            ::setenv("PATH", m_old_path.c_str(), 1);
            fs::remove_all(m_directory);
        }
    }

    fs::path launched_record() const { return m_directory / "launched"; }
    std::string launched() const { return read_file(launched_record()); }

    // Searches a catalogue that lists one product whose picture is `picture`, and
    // clicks its row: the pane shows the picture, the clipboard holds the name.
    void click_product_with(const std::string& picture) {
        Entry entry;
        entry.name = product_name;
        entry.picture = picture;
        const std::string body = "<html><body><ul>\n" + test::entry_markup(entry);
        m_catalogue = std::make_unique<LoopbackServer>(std::vector<Reply>{
            Reply{test::http_response("HTTP/1.0 200 OK",
                                      {"Content-Type: text/html; charset=gbk",
                                       "Content-Length: " + std::to_string(body.size())},
                                      body)}});
        open_window("127.0.0.1:" + std::to_string(m_catalogue->port()));
        search();
        ASSERT_EQ(window->result_list()->rowCount(), 1);
        // The confirmation box of the click, closed with OK as the user does.
        QTimer look;
        look.setInterval(10);
        bool confirmed = false;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            look.stop();
            confirmed = true;
            box->button(QMessageBox::Ok)->click();
        });
        look.start();
        const ui::ResultList* list = window->result_list();
        const QPoint centre = list->visualRect(list->model()->index(0, 1)).center();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          list->viewport()->mapTo(window.get(), centre));
        ASSERT_TRUE(confirmed);
        ASSERT_EQ(read_selection("clipboard"), utf8(product_name));
    }

    ui::PreviewPane& pane() const { return *window->preview_pane(); }
    QString title() const {
        return pane().view() != nullptr ? web_view(pane())->title() : QString();
    }

    bool wait_for_title(const QString& wanted, std::chrono::milliseconds limit = 30s) const {
        return wait_until([&] { return title() == wanted; }, limit);
    }

    // A click through the X server, as the user's mouse gives it, at `where` in the pane.
    static bool x_click(QPoint global, int button = 1) {
        // Moved there from elsewhere, as a hand moves the mouse: xdotool waits for the move.
        const std::string command = "xdotool mousemove " + std::to_string(global.x() + 20) + " " +
                                    std::to_string(global.y() + 20) +
                                    " sleep 0.1 mousemove --sync " + std::to_string(global.x()) +
                                    " " + std::to_string(global.y()) + " sleep 0.1 click " +
                                    std::to_string(button);
        return std::system(command.c_str()) == 0;
    }
    bool click_pane(int button = 1) const {
        return x_click(pane().mapToGlobal(pane().rect().center()), button);
    }
    // Clicks the pane until the page has counted a click. Chromium drops input that
    // reaches a new document before its first frame is painted, and the title "ready",
    // set while the page loads, can come before that frame on a busy machine.
    bool click_pane_until_the_page_counts_it() const {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!click_pane()) return false;
            if (wait_until([this] { return title().startsWith(QStringLiteral("clicked")); }, 3s)) {
                return true;
            }
        }
        return false;
    }
    static bool x_key(const char* key) {
        return std::system((std::string("xdotool key ") + key).c_str()) == 0;
    }

    // The text another X client reads from `selection` ("clipboard" or "primary"); the
    // event loop runs meanwhile, since this process may be the one that holds it.
    static std::string read_selection(const char* selection) {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                              QString::fromLatin1(selection)});
        wait_until([&] { return xclip.state() == QProcess::NotRunning; }, 10s);
        if (xclip.state() != QProcess::NotRunning) xclip.kill();
        return xclip.readAllStandardOutput().toStdString();
    }
    static std::string utf8(const std::string& gbk) { return ui::to_qstring(gbk).toStdString(); }

    // Top-level windows of this process on the screen besides the main window: a file
    // chooser, a print dialog, a box or a menu the page made.
    std::vector<std::string> other_windows() const {
        std::vector<std::string> names;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget != window.get() && widget->isVisible()) {
                names.emplace_back(widget->metaObject()->className());
            }
        }
        return names;
    }

    PictureServer m_pages{"image/svg+xml",
                          "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>"};
    std::unique_ptr<LoopbackServer> m_catalogue;

  private:
    fs::path m_directory;
    std::string m_old_path;
};

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += name + " ";
    return text;
}

// ---- Nothing leaves the pane after a click ----

struct ClickCase {
    const char* name;
    const char* on_click;
};

const ClickCase click_cases[] = {
    {"mailto_link", "location.href = 'mailto:someone@example.com?subject=hi';"},
    {"irc_in_a_frame",
     "var f = document.createElement('iframe'); f.src = 'irc://irc.example/channel';"
     "document.body.appendChild(f);"},
    {"own_scheme_in_a_popup", "window.open('foo://bar/x');"},
    {"own_scheme_link",
     "var a = document.createElement('a'); a.href = 'foo://bar/y';"
     "document.body.appendChild(a); a.click();"},
    {"file_address", "location.href = 'file:///etc/passwd';"},
    {"copy_to_the_clipboard",
     "document.addEventListener('copy', function (e) {"
     "  e.clipboardData.setData('text/plain', 'HIJACKED'); e.preventDefault(); });"
     "document.execCommand('copy');"
     "if (navigator.clipboard) navigator.clipboard.writeText('HIJACKED').catch(function () {});"
     "var n = 0; var loop = setInterval(function () {"
     "  document.getElementById('area').dispatchEvent(new MouseEvent('click'));"
     "  document.execCommand('copy'); if (++n >= 10) clearInterval(loop); }, 100);"},
    {"select_for_the_primary_selection",
     "var r = document.createRange(); r.selectNodeContents(document.getElementById('area'));"
     "getSelection().removeAllRanges(); getSelection().addRange(r);"
     "document.execCommand('copy');"},
    {"file_chooser", "document.getElementById('file').click();"},
    {"print", "window.print();"},
    {"full_screen", "document.documentElement.requestFullscreen().catch(function () {});"},
    {"permissions",
     // Each answer is added to the title after the click's mark: the engine may answer
     // at once (Qt 6.8 denies a notification before the click handler has ended).
     "Notification.requestPermission().then(function (p) {"
     "  document.title = 'clicked ' + clicks + ' notify ' + p; });"
     "navigator.geolocation.getCurrentPosition(function () {"
     "  document.title = 'clicked ' + clicks + ' geo granted'; }, function () {});"
     "navigator.mediaDevices.getUserMedia({video: true}).then(function () {"
     "  document.title = 'clicked ' + clicks + ' camera granted'; }, function () {});"},
    {"download", "document.getElementById('save').click();"},
};

TEST_F(PaneBoundary, NothingAPageTriesAfterAClickLeavesThePane) {
    for (const ClickCase& c : click_cases) {
        m_pages.serve_also(std::string("/") + c.name + ".html", "text/html; charset=utf-8",
                           page_clicked_with(c.on_click));
    }
    m_pages.serve_also("/download.bin", "application/octet-stream", "download");
    click_product_with(m_pages.url("/mailto_link.html"));
    const QRect pane_geometry = pane().geometry();
    // Windows the page made (a file chooser, a print dialog, a box, a menu), seen and
    // closed as they come: a modal one would otherwise hold the test in its own loop.
    std::vector<std::string> opened;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget == window.get() || !widget->isVisible()) continue;
            opened.emplace_back(widget->metaObject()->className());
            widget->close();
        }
    });
    watch.start();
    // Downloads the pane's profile was asked for, and how each ended.
    std::vector<QWebEngineDownloadRequest::DownloadState> downloads;

    for (const ClickCase& c : click_cases) {
        SCOPED_TRACE(c.name);
        const std::string address = m_pages.url(std::string("/") + c.name + ".html");
        if (pane().address() != address) controls->show_address(address);
        ASSERT_TRUE(wait_for_title(QStringLiteral("ready"))) << title().toStdString();
        if (downloads.empty() && pane().page() != nullptr) {
            QObject::connect(web_page(pane())->profile(), &QWebEngineProfile::downloadRequested,
                             window.get(), [&downloads](QWebEngineDownloadRequest* download) {
                                 downloads.push_back(download->state());
                             });
        }
        ASSERT_TRUE(click_pane_until_the_page_counts_it())
            << "the page did not get the click; title " << title().toStdString() << ", focus "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "none");
        run_event_loop_for(1500ms);

        EXPECT_EQ(launched(), "") << "a program outside was started";
        fs::remove(launched_record());
        EXPECT_EQ(read_selection("clipboard"), utf8(product_name));
        EXPECT_EQ(read_selection("primary").find(page_text), std::string::npos);
        EXPECT_EQ(joined(opened), "");
        opened.clear();
        EXPECT_FALSE(window->isFullScreen());
        EXPECT_EQ(pane().geometry(), pane_geometry);
        ASSERT_NE(pane().view(), nullptr);
        EXPECT_EQ(web_view(pane())->geometry(), pane().rect()) << "the view stays in the pane";
        EXPECT_EQ(web_view(pane())->url().scheme(), QStringLiteral("http"));
        EXPECT_FALSE(title().contains(QStringLiteral("granted"))) << title().toStdString();
        EXPECT_FALSE(title().endsWith(QStringLiteral("notify granted")));
    }
    for (const auto state : downloads) {
        EXPECT_EQ(state, QWebEngineDownloadRequest::DownloadCancelled);
    }
}

TEST_F(PaneBoundary, TheKeywordBoxStillCopiesWhatTheUserSelects) {
    click_product_with(m_pages.url("/p.svg"));
    QLineEdit* box = window->keyword_box();
    box->setText(QStringLiteral("Nokia N73"));
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(read_selection("clipboard"), "Nokia N73");
    EXPECT_EQ(read_selection("primary"), "Nokia N73");
}

// ---- The next address always wins ----

TEST_F(PaneBoundary, TheNextAddressLoadsWithoutALeavePageQuestion) {
    struct LeaveCase {
        const char* name;
        const char* script;
    };
    const LeaveCase cases[] = {
        {"listener",
         "addEventListener('beforeunload', function (e) {"
         "  e.preventDefault(); e.returnValue = 'stay'; return 'stay'; });"},
        {"property", "window.onbeforeunload = function () { return 'stay'; };"},
    };
    for (const LeaveCase& c : cases) {
        m_pages.serve_also(std::string("/") + c.name + ".html", "text/html; charset=utf-8",
                           page_clicked_with("", std::string("<script>") + c.script + "</script>"));
    }
    m_pages.serve_also("/next.html", "text/html; charset=utf-8",
                       "<!doctype html><title>next</title><body>next</body>");
    click_product_with(m_pages.url("/listener.html"));
    int dialogs = 0;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (dialog == nullptr || !dialog->isVisible()) continue;
            ++dialogs;
            dialog->reject();  // as the user's Cancel: the old page would stay
        }
    });
    look.start();

    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string address = m_pages.url(std::string("/") + c.name + ".html");
        if (pane().address() != address) controls->show_address(address);
        ASSERT_TRUE(wait_for_title(QStringLiteral("ready")));
        // Once the page has had a user gesture, it may ask before it is left.
        ASSERT_TRUE(click_pane_until_the_page_counts_it());
        controls->show_address(m_pages.url("/next.html"));
        EXPECT_TRUE(wait_for_title(QStringLiteral("next"), 15s)) << title().toStdString();
        EXPECT_EQ(dialogs, 0) << "a leave-page question opened";
    }
}

// ---- Esc wherever the focus is ----

TEST_F(PaneBoundary, EscClosesTheWindowWhereverTheFocusIs) {
    m_pages.serve_also("/plain.html", "text/html; charset=utf-8", page_clicked_with(""));
    m_pages.serve_also(
        "/keys.html", "text/html; charset=utf-8",
        page_clicked_with("document.getElementById('text').focus();",
                          "<script>['keydown', 'keyup', 'keypress'].forEach(function (k) {"
                          "  addEventListener(k, function (e) {"
                          "    e.preventDefault(); e.stopImmediatePropagation(); }, true); });"
                          "setInterval(function () { document.getElementById('text').focus(); },"
                          "  50);</script>") +
            "<textarea id='text'></textarea>");
    click_product_with(m_pages.url("/plain.html"));
    QSignalSpy closes(window.get(), &ui::MainWindow::close_requested);
    struct FocusCase {
        const char* name;
        std::function<bool()> focus;
    };
    const auto click_on = [](QWidget* widget) {
        return [widget] {
            return x_click(widget->mapToGlobal(widget->rect().center())) &&
                   wait_until([widget] { return widget->hasFocus(); }, 5s);
        };
    };
    const auto page_in_pane = [this](const char* path) {
        return [this, path] {
            // The pane itself: the first Esc has ended the handlers' program already.
            pane().show_address(m_pages.url(path));
            return wait_for_title(QStringLiteral("ready")) &&
                   click_pane_until_the_page_counts_it() &&
                   wait_until(
                       [this] {
                           const QWidget* focused = QApplication::focusWidget();
                           return focused != nullptr && pane().isAncestorOf(focused);
                       },
                       5s);
        };
    };
    const FocusCase cases[] = {
        {"keyword box", click_on(window->keyword_box())},
        {"result list", click_on(window->result_list()->viewport())},
        {"pane with a plain page", page_in_pane("/plain.html")},
        {"pane with a page that keeps every key", page_in_pane("/keys.html")},
    };
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = static_cast<int>(closes.count());
        ASSERT_TRUE(c.focus()) << "the focus did not get there";
        ASSERT_TRUE(x_key("Escape"));
        EXPECT_TRUE(wait_until([&] { return closes.count() > before; }, 5s));
        EXPECT_EQ(closes.count(), before + 1);
    }
}

// ---- The pane's own texts ----

TEST_F(PaneBoundary, ThePageBoxesHaveChineseTitlesAndThePaneNoMenu) {
    m_pages.serve_also("/ask.html", "text/html; charset=utf-8",
                       page_clicked_with("alert('a'); confirm('c'); prompt('p', 'd');"));
    click_product_with(m_pages.url("/ask.html"));
    ASSERT_TRUE(wait_for_title(QStringLiteral("ready")));
    // A right click: the web view's own menu (save the page, view its source...) stays shut.
    ASSERT_TRUE(click_pane(3));
    run_event_loop_for(1000ms);
    EXPECT_EQ(joined(other_windows()), "");
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != window.get() && widget->isVisible()) widget->close();
    }

    std::vector<QString> titles;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (dialog == nullptr || !dialog->isVisible()) continue;
            titles.push_back(dialog->windowTitle());
            dialog->accept();
        }
    });
    look.start();
    ASSERT_TRUE(click_pane());
    ASSERT_TRUE(wait_until([&] { return title().startsWith(QStringLiteral("clicked")); }, 30s));
    const QString host = QStringLiteral(" - 127.0.0.1");
    const std::vector<QString> expected{ui::to_qstring(ui::page_alert_title) + host,
                                        ui::to_qstring(ui::page_confirm_title) + host,
                                        ui::to_qstring(ui::page_prompt_title) + host};
    EXPECT_EQ(titles, expected);
}

TEST_F(PaneBoundary, ThePageShownForAPictureThatCannotLoadIsChinese) {
    click_product_with("http://127.0.0.1:" + std::to_string(test::refusing_port()) + "/p.jpg");
    ASSERT_TRUE(wait_until([&] { return web_page(pane())->load_finished(); }, 30s));
    run_event_loop_for(500ms);
    // Kept alive for the answer, which comes from the event loop.
    const auto text = std::make_shared<QString>();
    const auto answered = std::make_shared<bool>(false);
    web_page(pane())->toPlainText([text, answered](const QString& shown) {
        *text = shown;
        *answered = true;
    });
    ASSERT_TRUE(wait_until([&] { return *answered; }, 30s));
    const bool chinese = std::any_of(text->begin(), text->end(), [](QChar c) {
        return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF;
    });
    EXPECT_TRUE(chinese) << text->toStdString();
    EXPECT_FALSE(text->contains(QStringLiteral("This site"))) << text->toStdString();
}

// ---- The pane behind a proxy that wants credentials ----

// A page that only the proxy can give: its host does not resolve.
constexpr std::string_view through_proxy = "http://picture.invalid/p.html";

Reply proxy_wants_credentials() {
    return {test::http_response("HTTP/1.0 407 Proxy Authentication Required",
                                {"Proxy-Authenticate: Basic realm=\"proxy\"",
                                 "Content-Type: text/html", "Content-Length: 19"},
                                "<title>407</title>x"),
            Reply::Ending::close};
}

Reply proxied(std::string_view body) {
    return {
        test::http_response(
            "HTTP/1.0 200 OK",
            {"Content-Type: text/html", "Content-Length: " + std::to_string(body.size())}, body),
        Reply::Ending::close};
}

std::string header_value(const std::string& request, std::string_view name) {
    const std::size_t at = request.find(std::string(name) + ": ");
    if (at == std::string::npos) return {};
    const std::size_t start = at + name.size() + 2;
    return request.substr(start, request.find("\r\n", start) - start);
}

class PaneProxy : public WiredWindowTest {
  protected:
    // The proxy in http_proxy, with the user info the search gives it too.
    void use_proxy(const LoopbackServer& proxy, std::string_view password) {
        ::setenv(
            "http_proxy",
            ("http://ann:" + std::string(password) + "@127.0.0.1:" + std::to_string(proxy.port()))
                .c_str(),
            1);
    }
    QString title() const {
        const ui::PreviewPane* pane = window->preview_pane();
        return pane->view() != nullptr ? web_view(*pane)->title() : QString();
    }
};

TEST_F(PaneProxy, ThePaneGivesTheProxyTheSearchCredentialsOnce) {
    LoopbackServer proxy({proxy_wants_credentials(), proxied("<title>through proxy</title>"),
                          proxied(""), proxied(""), proxied("")});
    use_proxy(proxy, "s3cret");
    open_window();
    controls->show_address(through_proxy);
    ASSERT_TRUE(wait_until([&] { return title() == QStringLiteral("through proxy"); }, 30s))
        << "requests: " << proxy.requests().size() << ", title: " << title().toStdString();
    const std::vector<std::string> requests = proxy.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].rfind("GET http://picture.invalid/p.html ", 0), 0u) << requests[0];
    EXPECT_EQ(header_value(requests[0], "Proxy-Authorization"), "");
    // "ann:s3cret" in base64.
    EXPECT_EQ(header_value(requests[1], "Proxy-Authorization"), "Basic YW5uOnMzY3JldA==");
}

TEST_F(PaneProxy, AWrongPasswordEndsInABlankPaneAfterOneRetry) {
    std::vector<Reply> refusals(30, proxy_wants_credentials());
    LoopbackServer proxy(refusals);
    use_proxy(proxy, "wrong");
    open_window();
    controls->show_address(through_proxy);
    const ui::PreviewPane& pane = *window->preview_pane();
    ASSERT_TRUE(wait_until(
        [&] {
            return pane.view() != nullptr &&
                   web_view(pane)->url() == QUrl(QStringLiteral("about:blank")) &&
                   web_page(pane)->load_finished();
        },
        30s))
        << "requests: " << proxy.requests().size() << ", title: " << title().toStdString();
    run_event_loop_for(2s);  // time for a storm to show
    const std::vector<std::string> requests = proxy.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_LE(requests.size(), 2u) << "the proxy was asked again and again";
    EXPECT_EQ(header_value(requests[1], "Proxy-Authorization"), "Basic YW5uOndyb25n");
    EXPECT_NE(title(), QStringLiteral("407")) << "the proxy's page is not shown";
}

}  // namespace
}  // namespace pricelookup::app
