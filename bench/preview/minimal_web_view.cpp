// The floor of preview_on_screen_bench: the least a program can do to show a picture
// with Qt WebEngine. A white window: a strip to click on, and below it an area the
// size of the preview pane. The first click on the strip creates a QWebEngineView in
// that area at that moment; each click loads the next address of its arguments into
// it. It draws the way the program does (ui/render_settings.h, webpane/engine_pane.cpp).
//   minimal_web_view http://127.0.0.1:PORT/1.png http://127.0.0.1:PORT/2.png ...
// It tells the benchmark where to click ("target X Y") and where the picture shows
// ("picture X Y"), on the screen, on standard output.

#include <QApplication>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWindow>
#include <cstdio>
#include <functional>

#include "ui/render_settings.h"
#include "ui/window_definition.h"

namespace {

// A plain area that reports each click.
class ClickStrip : public QWidget {
  public:
    explicit ClickStrip(std::function<void()> clicked) : m_clicked(std::move(clicked)) {}

  protected:
    void mouseReleaseEvent(QMouseEvent*) override { m_clicked(); }

  private:
    std::function<void()> m_clicked;
};

void say(const char* word, const QWidget& widget) {
    const QPoint centre = widget.mapToGlobal(widget.rect().center());
    std::printf("%s %d %d\n", word, centre.x(), centre.y());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    pricelookup::ui::use_software_rendering();
    // As the program's web view library does before its first view.
    if (pricelookup::ui::software_scene_graph_chosen()) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QApplication application(argc, argv);
    QStringList addresses = QApplication::arguments();
    addresses.removeFirst();

    QWidget window;
    QPalette white = window.palette();
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);
    window.setAutoFillBackground(true);
    QWidget pane;
    const auto size = pricelookup::ui::definition::preview_pane_rect;
    pane.setFixedSize(size.width, size.height);
    QWebEngineView* view = nullptr;
    qsizetype next = 0;
    ClickStrip strip([&] {
        if (next >= addresses.size()) return;
        if (view == nullptr) {
            view = new QWebEngineView(&pane);
            view->setGeometry(pane.rect());
            view->show();
        }
        view->load(QUrl(addresses.at(next++)));
    });
    strip.setFixedSize(size.width, 40);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(&strip);
    layout->addWidget(&pane);
    window.show();

    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) return;
        say("target", strip);
        say("picture", pane);
        watch.stop();
    });
    watch.start();
    const int status = QApplication::exec();
    layout->removeWidget(&strip);
    layout->removeWidget(&pane);
    return status;
}
