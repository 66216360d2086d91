#include "webpane/engine_pane.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEngineView>

#include "webpane/engine_language.h"
#include "webpane/pane_document_name.h"
#include "webpane/preview_page.h"

namespace pricelookup::webpane {
namespace {

// What the engine takes only before it starts, once for the process.
void prepare_engine(const PaneRules& rules) {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    use_chinese_engine_texts();
    describe_pages_to_screen_readers();
    // The view draws through Qt Quick's scene graph, which takes its renderer before
    // its first window: the one the web view makes.
    if (rules.software_scene_graph) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

}  // namespace

EnginePane::EnginePane(QWidget* parent, PaneRules rules) : m_rules(std::move(rules)) {
    prepare_engine(m_rules);
    m_view = new QWebEngineView(parent);
    m_view->setGeometry(parent->rect());
    // The view's own menu offers to save the page, show its source and the like: ways
    // out of a picture preview that it has no use for.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_stuck_watch.setSingleShot(true);
    m_stuck_watch.setInterval(m_rules.page_stuck_after_ms);
    connect(&m_stuck_watch, &QTimer::timeout, this, &EnginePane::on_page_stuck);
    // The page comes with the view: a view shown without one makes a default page of its
    // own (a web contents, a renderer), which the first address would then throw away.
    replace_page();
}

// The view and the pages belong to the pane's widget, which deletes them after this.
EnginePane::~EnginePane() = default;

QWidget* EnginePane::view() const {
    return m_view;
}

QObject* EnginePane::page() const {
    return m_page;
}

bool EnginePane::dialog_open() const {
    return m_page != nullptr && m_page->dialog_open();
}

void EnginePane::set_proxy_login(ProxyLoginSource proxy_login) {
    m_rules.proxy_login = std::move(proxy_login);
}

void EnginePane::load(const QUrl& url) {
    m_loading = url;
    m_stuck_watch.stop();
    if (m_page->unused()) {
        // The page made with the view, or after one that ended, has taken nothing yet.
    } else if (m_page->load_finished() && !m_page->dialog_open()) {
        // The page's renderer came back from its last address: it is likely to take
        // this one too, as fast as a web view can. Should it not finish in time (a
        // script that started to spin after its page had loaded), a new page takes over.
        m_page->allow_dialogs_anew();
        m_stuck_watch.start();
    } else {
        replace_page();
    }
    m_page->begin_load(url);
}

void EnginePane::on_page_stuck() {
    // A page that waits in one of its dialogs is not stuck: it waits for the user.
    if (m_page == nullptr || m_page->load_finished() || m_page->dialog_open()) return;
    const PreviewPage* stuck = m_page;
    replace_page();
    m_page->carry_dialogs_from(*stuck);
    m_page->begin_load(m_loading);
}

void EnginePane::replace_page() {
    // A page whose script never ends keeps its renderer busy, and a renderer that never
    // comes back to its messages would never take the next address of the same host
    // either: a new page takes it in a renderer of its own, and the old one ends with
    // its page. The page belongs to the pane's widget, so that setting another one does
    // not delete it while it may be inside a dialog of its own; it is deleted once the
    // event loop is back at this level.
    PreviewPage* old = m_page;
    m_page = new PreviewPage(m_rules, m_view->parent());
    name_untitled_documents(m_page, m_rules.document_name);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this, page = m_page](QWebEnginePage::RenderProcessTerminationStatus status) {
                if (page == m_page && status != QWebEnginePage::NormalTerminationStatus) {
                    on_renderer_ended();
                }
            });
    m_view->setPage(m_page);
    if (old != nullptr) old->deleteLater();
}

void EnginePane::on_renderer_ended() {
    // The next address loads in a new renderer: a page whose renderer is gone takes none.
    m_stuck_watch.stop();
    replace_page();
    m_page->begin_load(QUrl(QStringLiteral("about:blank")));
}

}  // namespace pricelookup::webpane
