// How long the first picture takes to show in the preview pane, web engine start
// included: a documented measurement, not a test. Run it on an X server:
//   tests/support/with-xvfb.sh -- build/tests/view/first_preview_timing
// It prints one line per measurement:
//   - the time from show_address to the server seeing the picture request and to the
//     load having finished, for the first address (the pane creates its web view then);
//   - a baseline: the same web view, now running, loading a tiny data: page, with no
//     network and no pane in between: the web engine's own cost of one navigation on
//     this machine. The pane creates its view only for its first picture, so this is
//     the first moment the view exists;
//   - the same two times as for the first picture for a second one, on the running
//     view, to hold against the baseline.

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>

#include "tests/view/support/picture_server.h"
#include "ui/main_window.h"
#include "ui/preview_pane.h"

namespace {

using pricelookup::testing::PictureServer;
using pricelookup::ui::PreviewPane;

// Sets `finished` at the view's next loadFinished.
void on_next_load_finished(QWebEngineView& view, QObject& context, bool& finished) {
    finished = false;
    QObject::connect(
        &view, &QWebEngineView::loadFinished, &context, [&finished](bool) { finished = true; },
        Qt::SingleShotConnection);
}

// show_address of `which`.png; prints when the server saw the request and when the load
// had finished. False when either did not come within 30 s.
bool measure_picture(PreviewPane& pane, const PictureServer& server, const char* which) {
    const std::string target = std::string("/") + which + ".png";
    QElapsedTimer clock;
    clock.start();
    bool finished = false;
    pane.show_address(server.url(target));
    // Connected after the call, because the first call creates the view; its load
    // finishes only while the event loop runs.
    on_next_load_finished(*pane.view(), pane, finished);
    if (!QTest::qWaitFor([&] { return server.count(target) > 0; }, 30000)) return false;
    const qint64 requested = clock.elapsed();
    if (!QTest::qWaitFor([&] { return finished; }, 30000)) return false;
    std::printf("%s picture: requested after %lld ms, shown after %lld ms\n", which,
                static_cast<long long>(requested), static_cast<long long>(clock.elapsed()));
    std::fflush(stdout);
    return true;
}

// The view itself loading a tiny data: page; prints when the load had finished.
bool measure_baseline(QWebEngineView& view) {
    const QUrl page(
        QStringLiteral("data:text/html,<!doctype html><title>baseline</title><p>x</p>"));
    bool finished = false;
    on_next_load_finished(view, view, finished);
    QElapsedTimer clock;
    clock.start();
    view.load(page);
    if (!QTest::qWaitFor([&] { return finished; }, 30000)) return false;
    std::printf("baseline, data: page in the same view: shown after %lld ms\n",
                static_cast<long long>(clock.elapsed()));
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    PictureServer server("image/png", png.toStdString());

    pricelookup::ui::MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    PreviewPane& pane = *window.preview_pane();
    if (!measure_picture(pane, server, "first")) return 1;
    if (!measure_baseline(*pane.view())) return 1;
    if (!measure_picture(pane, server, "second")) return 1;
    for (const std::string& target : server.targets())
        std::printf("requested %s\n", target.c_str());
    return 0;
}
