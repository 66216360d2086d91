#pragma once

// 超文本浏览框1, the preview pane: an embedded web view that shows the picture of
// the clicked result row. Starting the web engine costs more than the rest of the
// window together, and the pane stays blank until the first row is clicked, so the
// view is created then: until the first show_address the pane is a plain white
// widget in the same place and in the same position of the Tab order. The web view
// comes from a library of its own (see ui/web_pane_library.h), which the program does
// not link; without it the pane stays white.

#include <QUrl>
#include <QWidget>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "webpane/web_pane.h"

namespace pricelookup::ui {

class RendererMemoryWatch;

using ProxyLogin = webpane::ProxyLogin;
using ProxyLoginSource = webpane::ProxyLoginSource;

class PreviewPane : public QWidget {
    Q_OBJECT

  public:
    explicit PreviewPane(QWidget* parent = nullptr);
    ~PreviewPane() override;

    // Keeps `address` (GBK) as the pane's address and navigates to it anew, even to
    // the address already shown, returning as soon as the navigation has started.
    // An address that is_previewable_address refuses shows a blank page instead; the
    // web view is created by the first address it accepts. Each address comes with a
    // new share of dialogs (see webpane/preview_page.h). The page that showed the last address
    // takes the next one only when its load had finished and it has no dialog open;
    // otherwise, or when it has not finished the next load within
    // page_stuck_after_ms, a new page in a renderer of its own takes the address.
    //   "http://img/2.jpg" -> loads http://img/2.jpg
    //   "file:///etc/passwd" -> loads about:blank
    // Without the web view's library the address is kept and counted, and nothing loads.
    void show_address(std::string_view address);

    // Loads the web view's library now, when the pane will soon need it, so that the
    // first address does not wait for it; the view itself still comes with the first
    // address. False when the library cannot be loaded.
    //   pane.prepare_web_engine();   // after the first result page has been drawn
    bool prepare_web_engine() const;

    // The address last given to show_address, as it was given; empty at start.
    const std::string& address() const { return m_address; }
    // How many times show_address has been called. Every call counts, also one that
    // loads nothing: a refused address while the pane has no web view yet.
    int navigations() const { return m_navigations; }
    // The web view (a QWebEngineView), or nullptr while no address has been shown yet.
    QWidget* view() const { return m_view; }
    // The page of the address last loaded (a webpane::PreviewPage), or nullptr while
    // there is no view.
    QObject* page() const { return m_web ? m_web->page() : nullptr; }
    // Whether a dialog of the page (alert, confirm, prompt) is open now.
    //   false before the first address; true while an alert() box waits for OK
    bool page_dialog_open() const;

    // The bound on the memory of the web engine's processes together (see
    // RendererMemoryWatch); a page that goes past it is ended and the pane shows blank.
    // The tests set a low one; the watch starts with the web view.
    //   set_memory_bound(std::size_t{256} << 20)
    void set_memory_bound(std::size_t bytes);
    // The watch, or nullptr while there is no web view.
    const RendererMemoryWatch* memory_watch() const { return m_memory_watch.get(); }

    // The login each page of the pane gives a proxy that asks for one (see PreviewPage),
    // from the next page on.
    //   pane.set_proxy_login([](auto& address, auto& proxy) { return ProxyLogin{"ann", "pw"}; });
    void set_proxy_login(ProxyLoginSource proxy_login);

    // What show_address loads for `address`.
    //   "http://img/a.jpg" -> http://img/a.jpg;  "javascript:x" -> about:blank
    static QUrl url_to_load(std::string_view address);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Makes the web view; false when its library cannot be loaded.
    bool create_view();

    std::unique_ptr<webpane::WebPane> m_web;
    QWidget* m_view = nullptr;
    std::string m_address;
    int m_navigations = 0;
    std::size_t m_memory_bound;
    std::unique_ptr<RendererMemoryWatch> m_memory_watch;
    ProxyLoginSource m_proxy_login;
};

}  // namespace pricelookup::ui
