#include "fetch/read_chunk_size.h"

namespace pricelookup::fetch {

std::size_t read_chunk_size(std::optional<std::size_t> announced_length) {
    if (!announced_length || *announced_length == 0) return default_read_chunk_size;
    // Compared before adding one, so that the largest length cannot wrap around.
    if (*announced_length >= max_read_chunk_size - 1) return max_read_chunk_size;
    return *announced_length + 1;
}

}  // namespace pricelookup::fetch
