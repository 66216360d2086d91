// The library's two entry points, looked up by name by the pane that loads it (see
// web_pane.h): plain C names, so that the lookup needs no C++ mangling.

#include <type_traits>

#include "webpane/engine_pane.h"
#include "webpane/web_pane.h"

extern "C" {

__attribute__((visibility("default"))) int pricelookup_webpane_interface_version() {
    return pricelookup::webpane::interface_version;
}

__attribute__((visibility("default"))) pricelookup::webpane::WebPane* pricelookup_webpane_create(
    QWidget* parent, const pricelookup::webpane::PaneRules& rules) {
    return new pricelookup::webpane::EnginePane(parent, rules);
}
}

// The types the pane resolves the entry points as.
static_assert(std::is_same_v<decltype(pricelookup_webpane_interface_version),
                             pricelookup::webpane::VersionFunction>);
static_assert(
    std::is_same_v<decltype(pricelookup_webpane_create), pricelookup::webpane::CreateFunction>);
