#pragma once

// The preview pane's web page. It keeps the view's own dialogs for a page's alert(),
// confirm() and prompt(), but opens only a few of them for each address the pane
// gives it: a page that opens them in a loop would otherwise hold the user in a row of
// boxes without end. Past the limit a dialog is dismissed at once, as if cancelled
// (alert returns, confirm gives false, prompt gives null). A page cannot renew its
// share by reloading or navigating itself: only the pane's next address does.
// The boxes carry the program's own Chinese titles. The page never asks whether it may
// be left: the pane's next address always wins. It navigates nowhere outside the web
// (see pane_boundary.h), offers no file to choose, and answers its proxy's request for
// credentials with the login it is given, once for each proxy and address.

#include <QSet>
#include <QWebEnginePage>

#include "webpane/web_pane.h"

class QAuthenticator;

namespace pricelookup::webpane {

class PreviewPage : public QWebEnginePage {
    Q_OBJECT

  public:
    // A page with the dialog share and titles of `rules` and their proxy login.
    //   PreviewPage page(rules, pane);
    explicit PreviewPage(const PaneRules& rules, QObject* parent = nullptr);

    // Whether one of the page's dialogs is open now.
    bool dialog_open() const { return m_open > 0; }
    // Whether the page's last load has finished (well or not): its renderer came back.
    //   false from load() until loadFinished
    bool load_finished() const { return m_load_finished; }
    // Whether the page has been given no address yet.
    //   true until the first begin_load()
    bool unused() const { return !m_given_an_address; }

    // Loads `url`; the load counts as unfinished from here, whether or not a busy
    // renderer lets the navigation start.
    void begin_load(const QUrl& url);
    // A new share of dialogs, for the next address the pane gives this page.
    void allow_dialogs_anew() { m_dialogs = 0; }
    // Takes over what `other` has used of its share, for a page that takes its address.
    void carry_dialogs_from(const PreviewPage& other) { m_dialogs = other.m_dialogs; }

  protected:
    void javaScriptAlert(const QUrl& origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& default_value,
                          QString* result) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& old_files,
                            const QStringList& accepted_mime_types) override;

  private:
    // Counts a dialog that may open; false once the page has opened its share.
    bool may_open_dialog();
    // Gives the proxy the login once; a second request of the same proxy for the same
    // address (a wrong password) is cancelled and the pane goes blank.
    void answer_proxy(const QUrl& url, QAuthenticator* authenticator, const QString& proxy_host);

    int m_dialogs_per_address;
    QString m_alert_title;
    QString m_confirm_title;
    QString m_prompt_title;
    ProxyLoginSource m_proxy_login;
    QSet<QString> m_proxies_answered;

    int m_dialogs = 0;
    int m_open = 0;
    bool m_load_finished = false;
    bool m_given_an_address = false;
};

}  // namespace pricelookup::webpane
