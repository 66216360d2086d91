#pragma once

// The preview pane's web page, one for each address the pane loads. It keeps the
// view's own dialogs for a page's alert(), confirm() and prompt(), but opens only a
// few of them: a page that opens them in a loop would otherwise hold the user in a row
// of boxes without end. Past the limit a dialog is dismissed at once, as if cancelled
// (alert returns, confirm gives false, prompt gives null). The share belongs to the
// page object, not to a load, so that a page cannot renew it by reloading or
// navigating itself; the next address the pane is given comes with a new page.

#include <QWebEnginePage>

namespace pricelookup::ui {

class PreviewPage : public QWebEnginePage {
    Q_OBJECT

  public:
    explicit PreviewPage(QObject* parent = nullptr);

    // How many dialogs the page has opened so far.
    //   after a script's three alert() calls: 3; after a fourth: still 3
    int dialogs_opened() const { return m_dialogs; }
    // Whether one of the page's dialogs is open now.
    bool dialog_open() const { return m_open > 0; }

  protected:
    void javaScriptAlert(const QUrl& origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& default_value,
                          QString* result) override;

  private:
    // Counts a dialog that may open; false once the page has opened its share.
    bool may_open_dialog();

    int m_dialogs = 0;
    int m_open = 0;
};

}  // namespace pricelookup::ui
