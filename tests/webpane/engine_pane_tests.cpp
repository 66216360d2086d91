// The web view as the library makes it: drawn by the scene graph's software renderer
// when the rules say so (the choice is taken before the first view and holds for the
// process), in its pane's place without a context menu, and without a page until the
// first address.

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
    EXPECT_EQ(web.page(), nullptr);
    EXPECT_FALSE(web.dialog_open());

    web.load(QUrl(QStringLiteral("about:blank")));
    auto* page = qobject_cast<PreviewPage*>(web.page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(view->page(), page);
}

}  // namespace
}  // namespace pricelookup::webpane
