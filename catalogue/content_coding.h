#pragma once

// Which content coding a response body goes out in, from the request's
// Accept-Encoding. Clients that name no coding (the program's own fetch among them)
// always get the body as it is.

#include <optional>
#include <string_view>

namespace pricelookup::catalogue {

enum class Coding { identity, gzip, br };

// The coding to send: the acceptable one (q above 0) with the highest q, br before
// gzip when they tie; identity when the header is missing or nothing else is
// acceptable, even when the client refused identity too.
//   none -> identity     "gzip, br" -> br     "br;q=0, gzip;q=1" -> gzip
//   "gzip;q=0" -> identity     "*;q=0.5, br;q=0" -> gzip     "compress" -> identity
Coding choose_coding(std::optional<std::string_view> accept_encoding);

// The coding's name in Content-Encoding and in entity tags.
//   Coding::gzip -> "gzip"     Coding::identity -> "identity"
std::string_view coding_name(Coding coding);

}  // namespace pricelookup::catalogue
