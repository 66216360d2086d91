#pragma once

// Compressed response bodies, over zlib and the Brotli encoder.

#include <string>
#include <string_view>

#include "catalogue/content_coding.h"

namespace pricelookup::catalogue {

// `body` in `coding`: a gzip member, a Brotli stream, or `body` itself for identity.
// The same input gives the same bytes every time, so that an entity tag can name
// them.
//   ("<html>...", Coding::gzip) -> "\x1f\x8b\x08..."
std::string compress_body(std::string_view body, Coding coding);

}  // namespace pricelookup::catalogue
