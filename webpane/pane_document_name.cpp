/*
 * Opens web documents to screen readers: an environment switch turns on the engine's
 * accessibility, and a script run after each load fills an empty document title with the given
 * name.
 */
#include "webpane/pane_document_name.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QtGlobal>

namespace pricelookup::webpane {
namespace {

// `text` as a JavaScript string literal.
QString script_string(const QString& text) {
    // A one-element JSON array escapes quotes, backslashes and control characters. Cutting off the
    // brackets leaves the quoted string, so a"b becomes "a\"b".
    const QString array =
        QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    return array.mid(1, array.size() - 2);
}

}  // namespace

void describe_pages_to_screen_readers() {
    constexpr const char* variable = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";
    if (!qEnvironmentVariableIsSet(variable)) qputenv(variable, "1");
}

void name_untitled_documents(QWebEnginePage* page, const QString& name) {
    const QString script =
        QStringLiteral("if (!document.title) document.title = %1;").arg(script_string(name));
    QObject::connect(page, &QWebEnginePage::loadFinished, page, [page, script](bool) {
        page->runJavaScript(script, QWebEngineScript::ApplicationWorld);
    });
}

}  // namespace pricelookup::webpane
