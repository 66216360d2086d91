#pragma once

// The preview pane goes through the same proxy as the search; when that proxy asks for
// credentials, the pane gives it the ones the search gives it.

#include "ui/preview_pane.h"

namespace pricelookup::app {

// Gives `pane` the search's proxy credentials as the login for its pages' proxy.
//   http_proxy=http://ann:pw@p:3128 -> the pane answers p's request with ann / pw
void give_pane_search_proxy_login(ui::PreviewPane& pane);

}  // namespace pricelookup::app
