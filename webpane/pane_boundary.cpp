/*
 * Keeps a preview page from reaching anything outside itself. stays_in_pane decides which
 * navigation schemes the web engine may handle on its own. refuse_page_requests turns off script
 * abilities in the page's settings and answers each request signal with a refusal. Downloads are
 * refused per profile, and only once per profile, because several pages share one profile. The
 * permission refusal is wired to whichever permission signal the build's Qt provides.
 */
#include "webpane/pane_boundary.h"

#include <QAuthenticator>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QtGlobal>
#include <algorithm>
#include <array>

// Permission requests come as objects from Qt 6.8 on; the older signal is deprecated there.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#define PRICELOOKUP_PERMISSION_OBJECTS 1
#include <QWebEnginePermission>
#else
#define PRICELOOKUP_PERMISSION_OBJECTS 0
#endif

namespace pricelookup::webpane {
namespace {

// Marks a profile whose downloads are refused already: pages share their profile.
constexpr const char* downloads_refused = "pricelookup_downloads_refused";

void deny_permissions(QWebEnginePage& page) {
#if PRICELOOKUP_PERMISSION_OBJECTS
    // The permission object is taken by value and denied at once, whatever feature it names.
    QObject::connect(&page, &QWebEnginePage::permissionRequested, &page,
                     [](QWebEnginePermission permission) { permission.deny(); });
#else
    // The older signal hands over no request object, so the answer goes back through the page with
    // the same origin and feature.
    QObject::connect(&page, &QWebEnginePage::featurePermissionRequested, &page,
                     [&page](const QUrl& origin, QWebEnginePage::Feature feature) {
                         page.setFeaturePermission(origin, feature,
                                                   QWebEnginePage::PermissionDeniedByUser);
                     });
#endif
}

void refuse_downloads(QWebEngineProfile& profile) {
    // The property guard keeps a second page of the same profile from connecting another
    // cancelling handler, so each download is cancelled by one handler only.
    if (profile.property(downloads_refused).toBool()) return;
    profile.setProperty(downloads_refused, true);
    QObject::connect(&profile, &QWebEngineProfile::downloadRequested, &profile,
                     [](QWebEngineDownloadRequest* download) { download->cancel(); });
}

}  // namespace

bool stays_in_pane(const QUrl& url) {
    static const std::array<QString, 5> inside{QStringLiteral("http"), QStringLiteral("https"),
                                               QStringLiteral("about"), QStringLiteral("data"),
                                               QStringLiteral("blob")};
    // Schemes compare in lower case, so "HTTPS" matches "https". A URL without a scheme gives an
    // empty string, which matches no entry, so it gives false.
    const QString scheme = url.scheme().toLower();
    return std::find(inside.begin(), inside.end(), scheme) != inside.end();
}

void refuse_page_requests(QWebEnginePage& page) {
    QWebEngineSettings* settings = page.settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);

    QObject::connect(&page, &QWebEnginePage::fullScreenRequested, &page,
                     [](QWebEngineFullScreenRequest request) { request.reject(); });
    QObject::connect(&page, &QWebEnginePage::registerProtocolHandlerRequested, &page,
                     [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    // A picture host that asks for a login gets none: a null authenticator cancels the
    // request, where an untouched one would be answered with empty credentials again
    // and again.
    QObject::connect(
        &page, &QWebEnginePage::authenticationRequired, &page,
        [](const QUrl&, QAuthenticator* authenticator) { *authenticator = QAuthenticator(); });
    deny_permissions(page);
    // Downloads are refused on the page's profile, so every other page of that profile loses
    // downloads too.
    if (QWebEngineProfile* profile = page.profile()) refuse_downloads(*profile);
}

}  // namespace pricelookup::webpane
