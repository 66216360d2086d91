#pragma once

// The preview pane's web view and page as the web engine's own types, for the tests
// that look inside them. The pane shows them only as widgets and objects: the program
// does not link the engine (see webpane/web_pane.h); the tests link its library.

#include <QWebEngineView>

#include "ui/preview_pane.h"
#include "webpane/preview_page.h"

namespace pricelookup {

// The pane's web view, or nullptr while it has none.
inline QWebEngineView* web_view(const ui::PreviewPane& pane) {
    return qobject_cast<QWebEngineView*>(pane.view());
}

// The page of the pane's last address, or nullptr while it has none.
inline webpane::PreviewPage* web_page(const ui::PreviewPane& pane) {
    return qobject_cast<webpane::PreviewPage*>(pane.page());
}

}  // namespace pricelookup
