#include "ui/preview_pane.h"

#include <QAccessible>
#include <QApplication>
#include <QPalette>
#include <QResizeEvent>
#include <QWebEngineView>

#include "ui/address_space.h"
#include "ui/engine_language.h"
#include "ui/pane_document_name.h"
#include "ui/preview_address.h"
#include "ui/qt_text.h"
#include "ui/renderer_memory_watch.h"
#include "ui/window_definition.h"

namespace pricelookup::ui {

PreviewPane::PreviewPane(QWidget* parent)
    : QWidget(parent), m_memory_bound(definition::web_engine_memory_bound) {
    // White, as the empty web view is, so that nothing changes to the eye when it comes.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);
    // A tab stop like the view it stands for.
    setFocusPolicy(Qt::StrongFocus);
    m_stuck_watch.setSingleShot(true);
    m_stuck_watch.setInterval(definition::page_stuck_after_ms);
    connect(&m_stuck_watch, &QTimer::timeout, this, &PreviewPane::on_page_stuck);
}

PreviewPane::~PreviewPane() = default;

void PreviewPane::set_memory_bound(std::size_t bytes) {
    m_memory_bound = bytes;
    if (m_memory_watch) m_memory_watch->set_bound(bytes);
}

QUrl PreviewPane::url_to_load(std::string_view address) {
    const QUrl blank(QStringLiteral("about:blank"));
    if (!is_previewable_address(address)) return blank;
    // The toolkit's reading of the address must agree with the check above.
    const QUrl url(to_qstring(address), QUrl::TolerantMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return blank;
    }
    return url;
}

void PreviewPane::show_address(std::string_view address) {
    m_address = std::string(address);
    ++m_navigations;
    const QUrl url = url_to_load(address);
    // A pane without its view is blank already: a refused address needs no engine.
    if (m_view == nullptr && url == QUrl(QStringLiteral("about:blank"))) return;
    if (m_view == nullptr) {
        // Where the engine cannot get the address space it needs, the pane goes without.
        if (!address_space_available(definition::web_engine_address_space)) return;
        create_view();
    }
    m_loading = url;
    m_stuck_watch.stop();
    if (m_page != nullptr && m_page->load_finished() && !m_page->dialog_open()) {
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

void PreviewPane::on_page_stuck() {
    // A page that waits in one of its dialogs is not stuck: it waits for the user.
    if (m_page == nullptr || m_page->load_finished() || m_page->dialog_open()) return;
    const PreviewPage* stuck = m_page;
    replace_page();
    m_page->carry_dialogs_from(*stuck);
    m_page->begin_load(m_loading);
}

void PreviewPane::create_view() {
    const bool had_focus = hasFocus();
    use_chinese_engine_texts();
    describe_pages_to_screen_readers();
    m_memory_watch = std::make_unique<RendererMemoryWatch>(m_memory_bound);
    m_view = new QWebEngineView(this);
    // Screen readers name the view, which takes the pane's place and focus, as the pane.
    m_view->setAccessibleName(accessibleName());
    m_view->setGeometry(rect());
    // The view's own menu offers to save the page, show its source and the like: ways
    // out of a picture preview that it has no use for.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    // Focus given to the pane, by Tab or by a click, goes on to the view.
    setFocusProxy(m_view);
    // The view hands its focus on to a widget of the engine's that screen readers cannot
    // reach from the window (its parent does not list it), so they drop that focus. Once
    // the toolkit has told them of it, they are told of the view, which has the focus
    // through that widget and is in the window's tree.
    connect(qApp, &QApplication::focusChanged, m_view, [view = m_view](QWidget*, QWidget* now) {
        if (now == nullptr || now == view || !view->isAncestorOf(now)) return;
        QTimer::singleShot(0, view, [view] {
            if (!view->hasFocus()) return;
            QAccessibleEvent focus(view, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        });
    });
    m_view->show();
    if (had_focus) m_view->setFocus(Qt::OtherFocusReason);
}

void PreviewPane::replace_page() {
    // A page whose script never ends keeps its renderer busy, and a renderer that never
    // comes back to its messages would never take the next address of the same host
    // either: a new page takes it in a renderer of its own, and the old one ends with
    // its page. The page belongs to the pane, so
    // that setting another one does not delete it while it may be inside a dialog of
    // its own; it is deleted once the event loop is back at this level.
    PreviewPage* old = m_page;
    m_page = new PreviewPage(this, m_proxy_login);
    name_untitled_documents(m_page, accessibleName());
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this, page = m_page](QWebEnginePage::RenderProcessTerminationStatus status) {
                if (page == m_page && status != QWebEnginePage::NormalTerminationStatus) {
                    on_renderer_ended();
                }
            });
    m_view->setPage(m_page);
    if (old != nullptr) old->deleteLater();
}

void PreviewPane::on_renderer_ended() {
    // The next address loads in a new renderer: a page whose renderer is gone takes none.
    m_stuck_watch.stop();
    replace_page();
    m_page->begin_load(QUrl(QStringLiteral("about:blank")));
}

bool PreviewPane::page_dialog_open() const { return m_page != nullptr && m_page->dialog_open(); }

void PreviewPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_view != nullptr) m_view->setGeometry(rect());
}

}  // namespace pricelookup::ui
