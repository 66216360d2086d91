/*
 * Overrides the page's alert, confirm and prompt handlers so that each first takes one dialog from
 * the page's allowance. Each then runs the base class's dialog while a scoped counter marks it
 * open. Load signals keep a finished flag up to date.
 */
#include "ui/preview_page.h"

#include "ui/window_definition.h"

namespace pricelookup::ui {
namespace {

// Marks a dialog open for as long as the view's own dialog runs.
class OpenDialog {
  public:
    // The destructor decrements on every exit from the dialog call, so dialog_open() turns false
    // as soon as the base dialog returns.
    explicit OpenDialog(int& open) : m_open(open) { ++m_open; }
    ~OpenDialog() { --m_open; }
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;

  private:
    int& m_open;
};

}  // namespace

PreviewPage::PreviewPage(QObject* parent) : QWebEnginePage(parent) {
    connect(this, &QWebEnginePage::loadStarted, this, [this] { m_load_finished = false; });
    connect(this, &QWebEnginePage::loadFinished, this, [this] { m_load_finished = true; });
}

void PreviewPage::begin_load(const QUrl& url) {
    // Cleared here as well as on loadStarted, which may arrive later, so the flag reads unfinished
    // from this call on.
    m_load_finished = false;
    load(url);
}

bool PreviewPage::may_open_dialog() {
    // The count is never reset. If the limit were 3, every call from the fourth on would be
    // refused for the rest of this page's life.
    if (m_dialogs >= definition::page_dialogs_per_address) return false;
    ++m_dialogs;
    return true;
}

void PreviewPage::javaScriptAlert(const QUrl& origin, const QString& message) {
    if (!may_open_dialog()) return;
    const OpenDialog open(m_open);
    QWebEnginePage::javaScriptAlert(origin, message);
}

bool PreviewPage::javaScriptConfirm(const QUrl& origin, const QString& message) {
    if (!may_open_dialog()) return false;
    const OpenDialog open(m_open);
    return QWebEnginePage::javaScriptConfirm(origin, message);
}

bool PreviewPage::javaScriptPrompt(const QUrl& origin, const QString& message,
                                   const QString& default_value, QString* result) {
    if (!may_open_dialog()) return false;
    const OpenDialog open(m_open);
    return QWebEnginePage::javaScriptPrompt(origin, message, default_value, result);
}

}  // namespace pricelookup::ui
