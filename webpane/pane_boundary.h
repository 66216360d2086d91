#pragma once

// What a page in the preview pane may not reach. Picture addresses come from a
// downloaded page, so the page they show can be anything its host wants; a user who
// clicks into it to look at the picture gives its script a user gesture. Nothing it
// asks for may leave the pane: no other program (the desktop's handler of a mailto:,
// irc: or any other scheme), no local file, no file chooser, no print dialog, no full
// screen, no permission, no download, no credentials of a web site.

#include <QUrl>

class QWebEnginePage;

namespace pricelookup::webpane {

// Whether a navigation of the pane, one of its frames or popups to `url` stays inside
// the web engine: http and https, and the engine's own about:, data: and blob:
// documents. Every other scheme would be handed to a program outside, or read a file.
//   "https://img/a.jpg", "about:blank", "data:image/png;base64,..." -> true
//   "mailto:a@b", "irc://h/c", "foo://bar", "file:///etc/passwd", "view-source:..." -> false
bool stays_in_pane(const QUrl& url);

// Refuses, from now on, what `page` may ask of the user or the desktop: full screen,
// permissions (camera, location, notifications...), protocol handlers, downloads (of
// its profile) and a web site's login; turns off what its settings allow a script
// beyond showing a page (windows, the clipboard, full screen).
//   refuse_page_requests(page);  // document.documentElement.requestFullscreen() -> refused
void refuse_page_requests(QWebEnginePage& page);

}  // namespace pricelookup::webpane
