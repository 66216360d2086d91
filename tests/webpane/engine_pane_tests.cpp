// The web view as the library makes it: drawn by the scene graph's software renderer
// when the rules say so (the choice is taken before the first view and holds for the
// process), in its pane's place without a context menu, and with the page that takes the
// first address: shown without one, the view would make a default page of its own,
// which the first address would throw away with its web contents.

#include <gtest/gtest.h>

#include <QQuickWindow>
#include <QWebEngineView>
#include <QWidget>

#include "webpane/engine_pane.h"
#include "webpane/preview_page.h"

namespace pricelookup::webpane {
namespace {

TEST(EnginePane, TheFirstViewChoosesTheSoftwareRendererAndTakesThePanesPlace) {
    // The software renderer is a scene graph backend of its own (the graphics API the
    // engine may have set up stays as it is).
    const QString software = QStringLiteral("software");
    ASSERT_NE(QQuickWindow::sceneGraphBackend(), software) << "nothing chose it before the view";
    QWidget pane;
    pane.resize(320, 240);
    PaneRules rules;
    rules.dialogs_per_address = 3;
    rules.page_stuck_after_ms = 1500;
    rules.software_scene_graph = true;
    EnginePane web(&pane, rules);
    EXPECT_EQ(QQuickWindow::sceneGraphBackend(), software);

    auto* view = qobject_cast<QWebEngineView*>(web.view());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), &pane);
    EXPECT_EQ(view->geometry(), pane.rect());
    EXPECT_EQ(view->contextMenuPolicy(), Qt::NoContextMenu);
    auto* page = qobject_cast<PreviewPage*>(web.page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(view->page(), page);
    EXPECT_TRUE(page->unused());
    EXPECT_FALSE(web.dialog_open());

    pane.show();
    EXPECT_EQ(view->page(), page) << "showing the view makes no page of its own";
    web.load(QUrl(QStringLiteral("about:blank")));
    EXPECT_EQ(web.page(), page) << "the page made with the view takes the first address";
    EXPECT_EQ(view->page(), page);
    EXPECT_FALSE(page->unused());
}

}  // namespace
}  // namespace pricelookup::webpane
