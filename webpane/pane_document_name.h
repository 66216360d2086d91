#pragma once

// What screen readers learn of the pane's web documents. On Linux the web engine keeps
// its pages' contents from screen readers unless asked (its renderers run with their
// accessibility switched off): a document reached them empty and unnamed. And the
// engine names a document by its title: a document without one (a blank page, a page
// that sets none) reaches screen readers unnamed. Once a page has loaded, a document still without
// a title takes `name` as its title; a title is shown nowhere in the pane, so nothing changes to
// the eye, and a document's own title (a picture's file name and size, a page's title) is kept. The
// script runs in a world of its own, apart from the page's.

#include <QString>

class QWebEnginePage;

namespace pricelookup::webpane {

// Lets the web engine describe its pages to screen readers, unless the user has decided
// already. Must run before the first web view or page is made; later calls do nothing.
// The engine builds the descriptions only while a screen reader is listening.
//   describe_pages_to_screen_readers(); new QWebEngineView
//   -> QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY=1 unless it was set
void describe_pages_to_screen_readers();

// Names every document that `page` loads from now on, unless it is named already.
//   name_untitled_documents(page, "产品图片预览"); page->load(about:blank)
//   -> the document's title and accessible name are "产品图片预览"
void name_untitled_documents(QWebEnginePage* page, const QString& name);

}  // namespace pricelookup::webpane
