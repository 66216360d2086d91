#pragma once

// The size of the buffers the response body is received into.

#include <cstddef>
#include <optional>

namespace pricelookup::fetch {

inline constexpr std::size_t default_read_chunk_size = 10240;
inline constexpr std::size_t max_read_chunk_size = 102400;

// From the body length the response announces (announced_body_length): a body
// announced shorter than max_read_chunk_size fits into one buffer.
//   none or 0 -> 10240      500 -> 501      102399 or more -> 102400
std::size_t read_chunk_size(std::optional<std::size_t> announced_length);

}  // namespace pricelookup::fetch
