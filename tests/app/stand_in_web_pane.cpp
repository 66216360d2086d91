// Libraries that stand where the web view's library belongs, for the tests of one the
// program cannot use: one made for another version of the interface, and one without
// the entry point that makes the view. Neither makes a view: the program must not get
// as far as asking.

#include "webpane/web_pane.h"

extern "C" __attribute__((visibility("default"))) int pricelookup_webpane_interface_version() {
    return pricelookup::webpane::interface_version + STAND_IN_VERSION_OFFSET;
}

#if STAND_IN_HAS_CREATE
extern "C" __attribute__((visibility("default"))) pricelookup::webpane::WebPane*
pricelookup_webpane_create(QWidget*, const pricelookup::webpane::PaneRules&) {
    return nullptr;
}
#endif
