#pragma once

// The web view of the preview pane and the pages it shows, behind the WebPane
// interface. A page that the pane gives a new address keeps it while its renderer is
// free; a page that is stuck (a script that never ends) or whose renderer ended is
// replaced by a new page in a renderer of its own.

#include <QObject>
#include <QTimer>
#include <QUrl>

#include "webpane/web_pane.h"

class QWebEngineView;

namespace pricelookup::webpane {

class PreviewPage;

class EnginePane : public QObject, public WebPane {
    Q_OBJECT

  public:
    // A web view in `parent`, as large as it, with a page that takes the first address.
    // The first one in the process chooses the engine's language and, where the rules
    // say so, its software renderer: both take effect only before the engine starts.
    //   EnginePane pane(preview_pane, rules);
    EnginePane(QWidget* parent, PaneRules rules);
    ~EnginePane() override;
    EnginePane(const EnginePane&) = delete;
    EnginePane& operator=(const EnginePane&) = delete;

    QWidget* view() const override;
    QObject* page() const override;
    void load(const QUrl& url) override;
    bool dialog_open() const override;
    void set_proxy_login(ProxyLoginSource proxy_login) override;

  private:
    void replace_page();
    // The page took too long for the address it was given: a new page takes it.
    void on_page_stuck();
    // The page's renderer ended before its time (the memory watch, a crash): blank.
    void on_renderer_ended();

    PaneRules m_rules;
    QWebEngineView* m_view = nullptr;
    PreviewPage* m_page = nullptr;
    QUrl m_loading;
    QTimer m_stuck_watch;
};

}  // namespace pricelookup::webpane
