// Clicks on the rows of the real result list: the picture request reaches the server,
// the name is on the clipboard, the confirmation box opens.

#include <QAbstractButton>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <chrono>

#include "gbk/gbk_text.h"
#include "tests/support/event_loop_wait.h"
#include "tests/support/web_view.h"
#include "tests/view/support/picture_server.h"
#include "tests/view/window_under_test.h"
#include "ui/period_timer.h"
#include "ui/preview_pane.h"

namespace pricelookup::test {
namespace {

using test::WindowUnderTest;

using namespace std::chrono_literals;

std::string png_picture() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

const QUrl blank(QStringLiteral("about:blank"));

// How many of the loads a spy on QWebEngineView::loadFinished saw have succeeded (a
// load cut short by the next navigation finishes with false).
qsizetype successes(const QSignalSpy& finished) {
    return std::count_if(finished.begin(), finished.end(),
                         [](const QList<QVariant>& arguments) { return arguments.at(0).toBool(); });
}

class RowClicks : public WindowUnderTest {
  protected:
    void SetUp() override {
        WindowUnderTest::SetUp();
        fill({
            {"1", gbk::text<"佳能 EOS R6">, gbk::text<"全画幅">, gbk::text<"价格">, "14999",
             "2024-03-05", server.url("/pic/1.png")},
            {"2", gbk::text<"索尼 α7 IV 微单相机">, "4K", gbk::text<"价格">, "16999", "2024-03-04",
             server.url("/pic/2.png")},
            {"3", gbk::text<"尼康 Z6">, "", gbk::text<"价格">, "9999", "2024-03-03",
             server.url("/pic/3.png")},
        });
    }

    // The URL the pane's web view shows once its current load has finished.
    QUrl loaded_url() {
        QWebEngineView* view = web_view(*window->preview_pane());
        if (view == nullptr) return {};
        return view->url();
    }

    PictureServer server{"image/png", png_picture()};
};

TEST_F(RowClicks, ARowClickPreviewsItsPictureCopiesItsNameAndConfirms) {
    bool inspected = false;
    when_box_opens([&](QMessageBox& box) {
        inspected = true;
        EXPECT_EQ(box.icon(), QMessageBox::Information);
        EXPECT_EQ(box.text(), q(gbk::text<"产品信息已复制,请粘贴到文本上即可查看!">));
        EXPECT_EQ(box.windowTitle(), q(gbk::text<"信息：">));
        // The picture loads while the box is open.
        EXPECT_TRUE(server.wait_for("/pic/2.png", 1, 0ms) ||
                    wait_until([&] { return server.count("/pic/2.png") >= 1; }, 15s));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(ui::to_gbk(data->text()), gbk::text<"索尼 α7 IV 微单相机">);
        EXPECT_EQ(data->formats(), QStringList{QStringLiteral("text/plain")}) << "plain text only";

        // The clock keeps running inside the box; the main window takes no clicks.
        QSignalSpy ticks(window->timer(controls::Timer::clock), &ui::PeriodTimer::ticked);
        const std::string clock_before = part_text(2);
        click_list_at(centre_of_row(0));
        run_event_loop_for(2200ms);
        EXPECT_GE(ticks.count(), 2);
        EXPECT_NE(part_text(2), clock_before);
        EXPECT_EQ(controls->selected_row(), 1) << "the click on row 0 went nowhere";
    });
    click_list_at(centre_of_row(1));
    EXPECT_TRUE(inspected);
    EXPECT_EQ(window->preview_pane()->address(), server.url("/pic/2.png"));
    EXPECT_EQ(server.count("/pic/1.png"), 0) << "no second box, no other picture";
    EXPECT_TRUE(wait_until([&] { return loaded_url() == QUrl(q(server.url("/pic/2.png"))); }, 15s));
}

TEST_F(RowClicks, AClickBelowTheRowsBlanksThePaneAndEmptiesTheClipboard) {
    // A picture shown first, and something else on the clipboard.
    when_box_opens([](QMessageBox&) {});
    click_list_at(centre_of_row(0));
    ASSERT_TRUE(wait_until([&] { return server.count("/pic/1.png") >= 1; }, 15s));
    QGuiApplication::clipboard()->setText(QStringLiteral("former contents"));

    int boxes = 0;
    when_box_opens([&](QMessageBox& box) {
        ++boxes;
        EXPECT_EQ(box.text(), q(gbk::text<"产品信息已复制,请粘贴到文本上即可查看!">));
        EXPECT_EQ(box.icon(), QMessageBox::Information);
    });
    click_list_at(below_the_rows());
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(controls->selected_row(), controls::no_row);
    EXPECT_EQ(window->preview_pane()->address(), "");
    EXPECT_TRUE(wait_until([&] { return loaded_url() == blank; }, 15s))
        << loaded_url().toString().toStdString();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasText());
    EXPECT_EQ(data->text(), QString()) << "the former contents are gone";
}

TEST_F(RowClicks, AClickInAnEmptyListStartsNoWebEngine) {
    controls->clear_rows();
    QGuiApplication::clipboard()->setText(QStringLiteral("former contents"));
    ASSERT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("former contents"));
    int boxes = 0;
    when_box_opens([&](QMessageBox&) { ++boxes; });
    click_list_at(below_the_rows());
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(window->preview_pane()->navigations(), 1);
    EXPECT_EQ(window->preview_pane()->view(), nullptr) << "a blank pane needs no web view";
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasText());
    EXPECT_EQ(data->text(), QString()) << "the former contents are gone";
}

TEST_F(RowClicks, TwoClicksOnOneRowNavigateTwiceWithTwoBoxes) {
    int boxes = 0;
    for (int click = 1; click <= 2; ++click) {
        when_box_opens([&](QMessageBox&) {
            ++boxes;
            EXPECT_TRUE(wait_until([&] { return server.count("/pic/3.png") >= click; }, 15s))
                << "navigation " << click;
        });
        click_list_at(centre_of_row(2));
    }
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(window->preview_pane()->navigations(), 2);
    EXPECT_EQ(server.count("/pic/3.png"), 2);
}

TEST_F(RowClicks, PictureAddressesOfOtherSchemesLoadNothing) {
    // The view exists, showing a picture, when the hostile addresses come.
    when_box_opens([](QMessageBox&) {});
    click_list_at(centre_of_row(0));
    ASSERT_TRUE(wait_until([&] { return loaded_url() == QUrl(q(server.url("/pic/1.png"))); }, 15s));
    QWebEngineView* view = web_view(*window->preview_pane());

    struct Case {
        const char* address;
    };
    const Case cases[] = {
        {"javascript:document.title='injected';void(0)"},
        {"file:///etc/passwd"},
        {"data:text/html,<title>injected</title>"},
        {"view-source:http://127.0.0.1/"},
    };
    for (const Case& c : cases) {
        controls->set_cell_text(1, 6, c.address);
        when_box_opens([](QMessageBox&) {});
        click_list_at(centre_of_row(1));
        EXPECT_EQ(window->preview_pane()->address(), c.address)
            << "the pane keeps what it was given";
        EXPECT_TRUE(wait_until([&] { return loaded_url() == blank; }, 15s))
            << c.address << " -> " << loaded_url().toString().toStdString();
        EXPECT_NE(view->title(), QStringLiteral("injected")) << c.address;
        EXPECT_FALSE(view->title().contains(QStringLiteral("root"))) << c.address;
        // Back to a picture, so that the next case starts from a loaded page again.
        when_box_opens([](QMessageBox&) {});
        click_list_at(centre_of_row(0));
        ASSERT_TRUE(
            wait_until([&] { return loaded_url() == QUrl(q(server.url("/pic/1.png"))); }, 15s));
    }
    // Only the picture went over the wire (and the icon a browser asks for by itself).
    for (const std::string& target : server.targets()) {
        EXPECT_TRUE(target == "/pic/1.png" || target == "/favicon.ico") << target;
    }
}

// show_address only starts the navigation: the picture, which its server holds back for
// a minute, is asked for and drawn later, while the event loop runs. A show_address that
// waited for the load would take that whole minute.
TEST_F(RowClicks, ShowAddressReturnsAtOnceAndThePictureLoadsLater) {
    using std::chrono::steady_clock;
    PictureServer slow{"image/png", png_picture(), 60s};
    ui::PreviewPane& pane = *window->preview_pane();
    const auto timed_show = [&](const std::string& address) {
        const auto start = steady_clock::now();
        pane.show_address(address);
        return steady_clock::now() - start;
    };

    // The first address: the web view is created, and the web engine started, in the call.
    ASSERT_EQ(pane.view(), nullptr);
    ASSERT_LT(timed_show(slow.url("/slow/1.png")), 15s) << "show_address waited for the load";
    QWebEngineView* view = web_view(pane);
    ASSERT_NE(view, nullptr);
    QSignalSpy first(view, &QWebEngineView::loadFinished);
    EXPECT_TRUE(wait_until([&] { return slow.count("/slow/1.png") == 1; }, 30s))
        << "the request goes out while the event loop runs";
    EXPECT_EQ(successes(first), 0) << "the server still holds the picture";
    EXPECT_TRUE(view->page()->isLoading()) << "the load goes on";

    // Again with the view running and idle, after a picture served at once.
    QSignalSpy quick(view, &QWebEngineView::loadFinished);
    pane.show_address(server.url("/pic/1.png"));
    ASSERT_TRUE(wait_until([&] { return successes(quick) == 1; }, 15s));
    QSignalSpy second(view, &QWebEngineView::loadFinished);
    EXPECT_LT(timed_show(slow.url("/slow/2.png")), 15s) << "show_address waited for the load";
    EXPECT_EQ(second.count(), 0) << "no load finished inside the call";
    EXPECT_TRUE(wait_until([&] { return slow.count("/slow/2.png") == 1; }, 30s))
        << "the request goes out while the event loop runs";
    EXPECT_EQ(successes(second), 0) << "the server still holds the picture";
    EXPECT_TRUE(view->page()->isLoading()) << "the load goes on";

    // Through a click on a row: the confirmation box opens while the row's picture is
    // still held, and its request reaches the server while the box is open.
    controls->set_cell_text(0, 6, slow.url("/slow/3.png"));
    QSignalSpy third(view, &QWebEngineView::loadFinished);
    bool inspected = false;
    const auto clicked = steady_clock::now();
    when_box_opens([&](QMessageBox&) {
        inspected = true;
        EXPECT_LT(steady_clock::now() - clicked, 15s) << "the handler waited for the load";
        EXPECT_EQ(successes(third), 0);
        EXPECT_TRUE(wait_until([&] { return slow.count("/slow/3.png") == 1; }, 30s))
            << "the request goes out while the box is open";
        EXPECT_EQ(successes(third), 0) << "the server still holds the picture";
    });
    click_list_at(centre_of_row(0));
    EXPECT_TRUE(inspected);
}

// The preview's web view keeps its own dialogs (it is not silent): a page's alert()
// opens the view's message box, and the page's script goes on once it is closed.
using PreviewDialogs = WindowUnderTest;

TEST_F(PreviewDialogs, APageThatCallsAlertOpensADialogOfTheView) {
    const QString message = QStringLiteral("pricelookup alert 42");
    PictureServer page{"text/html; charset=utf-8",
                       "<!doctype html><html><head><title>before</title></head><body><script>"
                       "alert('pricelookup alert 42'); document.title = 'after';"
                       "</script></body></html>"};
    ui::PreviewPane& pane = *window->preview_pane();

    // The dialog runs an event loop of its own inside the engine's call: it is looked
    // for, and closed, from a timer, which fires inside that loop too.
    bool found = false;
    bool of_the_view = false;
    bool modal = false;
    QString text;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible()) continue;
            found = true;
            text = box->text();
            for (QWidget* up = box->parentWidget(); up != nullptr; up = up->parentWidget()) {
                of_the_view = of_the_view || up == pane.view();
            }
            modal = QApplication::activeModalWidget() == box;
            poll.stop();
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                ok->click();
            } else {
                box->reject();
            }
            return;
        }
    });
    poll.start();
    pane.show_address(page.url("/alert.html"));
    ASSERT_NE(pane.view(), nullptr);
    // The script sets its title "after" only once the alert has returned: a view that
    // opened no dialog gets there without one.
    const auto title_after = [&] { return web_view(pane)->title() == QStringLiteral("after"); };
    ASSERT_TRUE(wait_until([&] { return found || title_after(); }, 30s))
        << "neither a dialog nor the end of the script; requests seen: " << page.targets().size();
    ASSERT_TRUE(found) << "the page's script went past alert() without a dialog";
    EXPECT_TRUE(text.contains(message)) << text.toStdString();
    EXPECT_TRUE(of_the_view) << "the dialog belongs to the pane's web view";
    EXPECT_TRUE(modal);
    EXPECT_EQ(page.count("/alert.html"), 1);
    // The script waited for the dialog and went on after it was closed.
    EXPECT_TRUE(wait_until(title_after, 15s)) << web_view(pane)->title().toStdString();
}

}  // namespace
}  // namespace pricelookup::test
