// The first picture, as the X server shows it: the click that creates the pane's web
// view keeps the main window's native window (the same X window id before and after),
// and nothing of the window goes black meanwhile. The pixels are read from the X
// server's screen through the id held from before the click, every few milliseconds,
// while the event loop runs, from the click until the picture is on the screen.

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QWebEngineView>
#include <QWindow>
#include <chrono>
#include <cstdlib>

#include "gbk/gbk_text.h"
#include "tests/support/event_loop_wait.h"
#include "tests/support/web_view.h"
#include "tests/view/support/picture_server.h"
#include "tests/view/window_under_test.h"
#include "ui/preview_pane.h"

namespace pricelookup::test {
namespace {

using test::WindowUnderTest;

using namespace std::chrono_literals;

const QColor picture_colour(0, 139, 139);

std::string png_picture() {
    QImage image(320, 120, QImage::Format_RGB32);
    image.fill(picture_colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
           std::abs(a.blue() - b.blue()) <= 8;
}

// What the X screen shows of `area` of the window `id` (window coordinates; id 0: the
// whole screen), or a null image when the X server no longer knows that window.
QImage on_screen(WId id, QRect area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(id, area.x(), area.y(), area.width(), area.height())
        .toImage();
}

// The share of black pixels in `image`, 0 to 1.
double black_share(const QImage& image) {
    int black = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) black += (image.pixel(x, y) & 0xFFFFFF) == 0;
    }
    const int all = image.width() * image.height();
    return all == 0 ? 0.0 : static_cast<double>(black) / all;
}

class FirstPicture : public WindowUnderTest {
  protected:
    void SetUp() override {
        WindowUnderTest::SetUp();
        fill({{"1", gbk::text<"海信 电视">, "4K", gbk::text<"价格">, "2999", "2024-03-05",
               server.url("/pic/1.png")}});
    }

    // The window's areas outside the pane, on the screen: the keyword box, the search
    // button and the status bar. The pane itself may show the dark backdrop of the
    // picture's page.
    std::vector<QRect> areas_outside_the_pane() const {
        std::vector<QRect> areas;
        const QWidget* const watched[] = {window->keyword_box(), window->search_button(),
                                          window->status_part(0)->parentWidget()};
        for (const QWidget* widget : watched) {
            areas.emplace_back(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        }
        return areas;
    }

    PictureServer server{"image/png", png_picture()};
};

TEST_F(FirstPicture, KeepsTheWindowsXWindowAndNeverDrawsItBlack) {
    QWindow* const handle = window->windowHandle();
    const WId id = window->winId();
    const std::vector<QRect> watched = areas_outside_the_pane();
    const QWidget* pane = window->preview_pane();
    const QPoint pane_centre = pane->mapToGlobal(pane->rect().center());
    for (const QRect& area : watched) {
        ASSERT_LT(black_share(on_screen(0, area)), 0.5) << "before the click";
    }

    // From the click on, in every event loop that runs (the confirmation box's, then
    // the test's own): the window's pixels as the X server's screen has them, and
    // whether the X server still knows the window held from before.
    int samples = 0;
    int blackened = 0;
    int gone = 0;
    bool picture_shown = false;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    sampler.setInterval(5);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        ++samples;
        for (const QRect& area : watched) blackened += black_share(on_screen(0, area)) >= 0.5;
        gone += on_screen(id, QRect(0, 0, 1, 1)).isNull();
        const QImage centre = on_screen(0, QRect(pane_centre, QSize(1, 1)));
        picture_shown = picture_shown || near(centre.pixelColor(0, 0), picture_colour);
    });

    when_box_opens([&](QMessageBox&) {
        // The picture comes while the box is open, as it does for the user.
        EXPECT_TRUE(wait_until([&] { return picture_shown; }, 30s));
    });
    sampler.start();
    click_list_at(centre_of_row(0));
    ASSERT_NE(window->preview_pane()->view(), nullptr) << "the click created the web view";
    // A few more samples after the box has gone.
    run_event_loop_for(300ms);
    sampler.stop();

    EXPECT_TRUE(picture_shown) << "the picture's pixels on the screen";
    EXPECT_EQ(gone, 0) << "the X window held from before the click was destroyed";
    EXPECT_EQ(window->winId(), id) << "the window has a new X window id";
    EXPECT_EQ(window->windowHandle(), handle);
    EXPECT_EQ(blackened, 0) << "of " << samples << " samples, areas outside the pane went black";
    EXPECT_GE(samples, 10) << "too few samples to see a black frame";
}

}  // namespace
}  // namespace pricelookup::test
