#include "webpane/preview_page.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWebEngineView>

#include "webpane/pane_boundary.h"

namespace pricelookup::webpane {
namespace {

// Marks a dialog open for as long as the view's own dialog runs.
class OpenDialog {
  public:
    explicit OpenDialog(int& open) : m_open(open) { ++m_open; }
    ~OpenDialog() { --m_open; }
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;

  private:
    int& m_open;
};

// The web engine asks whether a page that registered a leave handler may be left with
// a confirm() of this text, translated as the engine's own texts are.
bool is_leave_question(const QString& message) {
    return message == QCoreApplication::translate(
                          "QWebEnginePage",
                          "Are you sure you want to leave this page? Changes that you made may "
                          "not be saved.");
}

QString title_for(const QString& title, const QUrl& origin) {
    const QString host = origin.host();
    return host.isEmpty() ? title : title + QStringLiteral(" - ") + host;
}

}  // namespace

PreviewPage::PreviewPage(const PaneRules& rules, QObject* parent)
    : QWebEnginePage(parent),
      m_dialogs_per_address(rules.dialogs_per_address),
      m_alert_title(rules.alert_title),
      m_confirm_title(rules.confirm_title),
      m_prompt_title(rules.prompt_title),
      m_proxy_login(rules.proxy_login) {
    connect(this, &QWebEnginePage::loadStarted, this, [this] { m_load_finished = false; });
    connect(this, &QWebEnginePage::loadFinished, this, [this] { m_load_finished = true; });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this, &PreviewPage::answer_proxy);
    refuse_page_requests(*this);
}

void PreviewPage::begin_load(const QUrl& url) {
    m_given_an_address = true;
    m_load_finished = false;
    m_proxies_answered.clear();
    load(url);
}

bool PreviewPage::may_open_dialog() {
    if (m_dialogs >= m_dialogs_per_address) return false;
    ++m_dialogs;
    return true;
}

void PreviewPage::javaScriptAlert(const QUrl& origin, const QString& message) {
    if (!may_open_dialog()) return;
    const OpenDialog open(m_open);
    QMessageBox::information(QWebEngineView::forPage(this), title_for(m_alert_title, origin),
                             message.toHtmlEscaped());
}

bool PreviewPage::javaScriptConfirm(const QUrl& origin, const QString& message) {
    // The next address wins without a question, whatever the page registered.
    if (is_leave_question(message)) return true;
    if (!may_open_dialog()) return false;
    const OpenDialog open(m_open);
    return QMessageBox::information(QWebEngineView::forPage(this),
                                    title_for(m_confirm_title, origin), message.toHtmlEscaped(),
                                    QMessageBox::Ok, QMessageBox::Cancel) == QMessageBox::Ok;
}

bool PreviewPage::javaScriptPrompt(const QUrl& origin, const QString& message,
                                   const QString& default_value, QString* result) {
    if (!may_open_dialog()) return false;
    const OpenDialog open(m_open);
    bool accepted = false;
    const QString text =
        QInputDialog::getText(QWebEngineView::forPage(this), title_for(m_prompt_title, origin),
                              message.toHtmlEscaped(), QLineEdit::Normal, default_value, &accepted);
    if (accepted && result != nullptr) *result = text;
    return accepted;
}

bool PreviewPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    return stays_in_pane(url);
}

QStringList PreviewPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) {
    // Uploads have no place in a picture preview: every file chooser ends with no file.
    return {};
}

void PreviewPage::answer_proxy(const QUrl& url, QAuthenticator* authenticator,
                               const QString& proxy_host) {
    if (!m_proxies_answered.contains(proxy_host) && m_proxy_login) {
        if (const std::optional<ProxyLogin> login =
                m_proxy_login(url.toString().toStdString(), proxy_host.toStdString())) {
            m_proxies_answered.insert(proxy_host);
            authenticator->setUser(QString::fromStdString(login->user));
            authenticator->setPassword(QString::fromStdString(login->password));
            return;
        }
    }
    // A null authenticator cancels the request; one left as it came would be answered
    // with empty credentials, and the proxy asked again without end. What the proxy
    // answered instead of the picture is not shown: the pane goes blank.
    *authenticator = QAuthenticator();
    QTimer::singleShot(0, this, [this] { load(QUrl(QStringLiteral("about:blank"))); });
}

}  // namespace pricelookup::webpane
