/*
 * Checks that DrawnPageSource makes status-bar text set through QtControls reach the screen before
 * a blocking fetch begins. It watches each status part's paint events and copies them from inside
 * the fake network's fetch. A second test shows that fetches still go through the wrapped source
 * after the window is destroyed.
 */
#include <QLabel>
#include <vector>

#include "app/drawn_page_source.h"
#include "app/qt_controls.h"
#include "gbk/gbk_text.h"
#include "tests/support/fake_page_source.h"
#include "tests/support/fake_shell.h"
#include "tests/ui/window_fixture.h"

namespace pricelookup::test {
namespace {

// Records the text a label held each time it was painted.
class PaintWatch : public QObject {
  public:
    // Installing itself as the label's event filter lets it see every Paint event without changing
    // how the label draws.
    explicit PaintWatch(QLabel* label) : m_label(label) { label->installEventFilter(this); }
    std::vector<QString> painted;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_label && event->type() == QEvent::Paint)
            painted.push_back(m_label->text());
        // Returning false lets each event go on to the label, so the filter only observes.
        return false;
    }

  private:
    QLabel* m_label;
};

using DrawnPageSourceTest = ShownWindow;

TEST_F(DrawnPageSourceTest, TextsWrittenBeforeAFetchAreOnTheScreenWhileItBlocks) {
    FakeShell shell;
    app::QtControls controls(*window, shell);
    FakePageSource network;
    network.pages["http://h/a"] = "page a";
    app::DrawnPageSource pages(*window, network);
    // Three rounds with different texts show the drawing is forced again even right after a paint;
    // a fresh PaintWatch per round keeps only that round's paints.
    for (int round = 0; round < 3; ++round) {  // also right after the previous drawing
        PaintWatch part0(window->status_part(0));
        PaintWatch part1(window->status_part(1));
        const std::string progress =
            gbk::text<"请稍后，正在搜索相关数据... ..."> + std::to_string(round);
        const std::string page = gbk::text<"第"> + std::to_string(round + 1) + gbk::text<"页">;
        std::vector<QString> part0_at_fetch, part1_at_fetch;
        // The fake source calls this during fetch, so the copies hold what had been painted at the
        // moment the fetch blocked, not later.
        network.while_fetching = [&] {
            part0_at_fetch = part0.painted;
            part1_at_fetch = part1.painted;
        };
        // No event loop runs from here to the fetch, as in a search.
        controls.set_part_text(0, progress);
        controls.set_part_text(1, page);
        EXPECT_EQ(pages.fetch("http://h/a"), "page a");
        // Asserted before back(), which an empty vector cannot give.
        ASSERT_FALSE(part0_at_fetch.empty()) << round;
        EXPECT_EQ(part0_at_fetch.back(), q(progress)) << round;
        ASSERT_FALSE(part1_at_fetch.empty()) << round;
        EXPECT_EQ(part1_at_fetch.back(), q(page)) << round;
    }
    EXPECT_EQ(network.addresses, (std::vector<std::string>(3, "http://h/a")));
}

TEST_F(DrawnPageSourceTest, AfterTheWindowIsGoneItOnlyFetches) {
    FakePageSource network;
    network.pages[""] = "";
    app::DrawnPageSource pages(*window, network);
    // With the window destroyed, fetch must leave it alone and still return the page from the
    // wrapped source.
    window.reset();
    EXPECT_EQ(pages.fetch(""), "");
    EXPECT_EQ(network.addresses, std::vector<std::string>{""});
}

}  // namespace
}  // namespace pricelookup::test
