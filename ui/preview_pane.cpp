#include "ui/preview_pane.h"

#include <QAccessible>
#include <QApplication>
#include <QPalette>
#include <QResizeEvent>
#include <QTimer>

#include "ui/address_space.h"
#include "ui/page_dialog_texts.h"
#include "ui/preview_address.h"
#include "ui/qt_text.h"
#include "ui/render_settings.h"
#include "ui/renderer_memory_watch.h"
#include "ui/web_pane_library.h"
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
}

// The web view and its pages are the widget's children, deleted after the pane's own
// part of them.
PreviewPane::~PreviewPane() = default;

void PreviewPane::set_proxy_login(ProxyLoginSource proxy_login) {
    m_proxy_login = std::move(proxy_login);
    if (m_web) m_web->set_proxy_login(m_proxy_login);
}

bool PreviewPane::prepare_web_engine() const {
    return web_pane_factory() != nullptr;
}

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
        // Without its library the pane stays white; the click has done the rest.
        if (!create_view()) return;
    }
    m_web->load(url);
}

bool PreviewPane::create_view() {
    webpane::CreateFunction* make_view = web_pane_factory();
    if (make_view == nullptr) return false;
    const bool had_focus = hasFocus();
    webpane::PaneRules rules;
    rules.dialogs_per_address = definition::page_dialogs_per_address;
    rules.page_stuck_after_ms = definition::page_stuck_after_ms;
    rules.alert_title = to_qstring(page_alert_title);
    rules.confirm_title = to_qstring(page_confirm_title);
    rules.prompt_title = to_qstring(page_prompt_title);
    rules.software_scene_graph = software_scene_graph_chosen();
    rules.proxy_login = m_proxy_login;
    rules.document_name = accessibleName();
    m_memory_watch = std::make_unique<RendererMemoryWatch>(m_memory_bound);
    m_web.reset(make_view(this, rules));
    m_view = m_web->view();
    // Screen readers name the view, which takes the pane's place and focus, as the pane.
    m_view->setAccessibleName(accessibleName());
    m_view->setGeometry(rect());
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
    return true;
}

bool PreviewPane::page_dialog_open() const {
    return m_web && m_web->dialog_open();
}

void PreviewPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_view != nullptr) m_view->setGeometry(rect());
}

}  // namespace pricelookup::ui
