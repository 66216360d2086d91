#pragma once

// The preview pane's web view as the program sees it. Everything that needs the web
// engine (the view, its pages and what they may do) lives in a shared library of its
// own, libpricelookup-webpane.so, which the program does not link: the pane loads it
// the first time it needs it, checks its version and makes the view through
// pricelookup_webpane_create. Nothing here names a type of the web engine, so that the
// program compiles and links without it and starts without mapping it.
//   using the entry points the pane resolves:
//   if (version() == webpane::interface_version) pane = create(parent, rules);

#include <QString>
#include <functional>
#include <optional>
#include <string>

class QObject;
class QUrl;
class QWidget;

namespace pricelookup::webpane {

// A user name and password for a proxy.
struct ProxyLogin {
    std::string user;
    std::string password;
};
// The login for the proxy at `proxy_host` (host only) that a request for `address` goes
// through, as the program's own fetch would give it; nothing when it has none.
using ProxyLoginSource = std::function<std::optional<ProxyLogin>(const std::string& address,
                                                                 const std::string& proxy_host)>;

// What the program decides for the pages of its pane.
struct PaneRules {
    // How many dialogs (alert, confirm, prompt) a page may open for one address.
    int dialogs_per_address = 0;
    // How long a page that took an address may take before a new page takes it.
    int page_stuck_after_ms = 0;
    // The titles of the page's dialog boxes, each followed by " - " and the page's host.
    QString alert_title;
    QString confirm_title;
    QString prompt_title;
    // The name a document without a title takes, so that screen readers can name it:
    // the pane's own name.
    QString document_name;
    // Whether the view draws with Qt Quick's software renderer (the user chose none).
    bool software_scene_graph = true;
    ProxyLoginSource proxy_login;
};

class WebPane {
  public:
    virtual ~WebPane() = default;

    // The web view, a child of the widget it was made for.
    virtual QWidget* view() const = 0;
    // The page that took the address last loaded (a PreviewPage).
    virtual QObject* page() const = 0;
    // Loads `url` with a new share of dialogs. The page that took the last address takes
    // this one when its load had finished and it has no dialog open; otherwise, or when
    // it has not finished this load in the rules' time, a new page in a renderer of its
    // own takes it. A page whose renderer ends before its time is replaced by a blank one.
    //   pane->load(QUrl("http://img/2.jpg"))
    virtual void load(const QUrl& url) = 0;
    // Whether one of the page's dialogs is open now.
    virtual bool dialog_open() const = 0;
    // The login the pages give a proxy, from the next page on.
    virtual void set_proxy_login(ProxyLoginSource proxy_login) = 0;
};

// The version of this interface. A library made for another one is not used: its
// classes may differ from these.
inline constexpr int interface_version = 1;

// The library's file and its two entry points (extern "C", see web_pane_entry.cpp).
inline constexpr const char* library_file_name = "libpricelookup-webpane.so";
inline constexpr const char* version_symbol = "pricelookup_webpane_interface_version";
inline constexpr const char* create_symbol = "pricelookup_webpane_create";
//   version() -> interface_version of the library
using VersionFunction = int();
//   create(pane, rules) -> a web view in `pane`, which the caller owns
using CreateFunction = WebPane*(QWidget* parent, const PaneRules& rules);

}  // namespace pricelookup::webpane
