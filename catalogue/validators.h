#pragma once

// Validators of a response and the conditional requests that use them: a client
// that already holds the page gets 304 instead of the whole page again.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/content_coding.h"

namespace pricelookup::catalogue {

// A strong entity tag for the bytes `body` gives in `coding`: a hash of the page as
// made, and the coding, since each coding is a representation of its own.
//   ("<html>...", Coding::identity) -> "\"3b9f0c2a9d1e4f07\""
//   ("<html>...", Coding::gzip)     -> "\"3b9f0c2a9d1e4f07-gzip\""
std::string entity_tag(std::string_view body, Coding coding);

// Whether an If-None-Match list names `tag`, compared weakly ("W/" ignored), or is "*".
//   ("\"a\", W/\"b\"", "\"b\"") -> true     ("\"a\"", "\"b\"") -> false
bool none_match_names(std::string_view if_none_match, std::string_view tag);

// Whether the client's copy is current: If-None-Match decides when it is sent;
// otherwise If-Modified-Since, when it is a date, against `last_modified`.
//   (none, "Sun, 06 Nov 1994 08:49:37 GMT", tag, 784111777) -> true
//   ("\"other\"", "Sun, 06 Nov 1994 08:49:37 GMT", tag, 784111777) -> false
bool client_copy_is_current(const std::optional<std::string>& if_none_match,
                            const std::optional<std::string>& if_modified_since,
                            std::string_view tag, std::time_t last_modified);

}  // namespace pricelookup::catalogue
