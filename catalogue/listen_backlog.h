#pragma once

// How many connections the kernel may queue for the catalogue before it accepts
// them: as many as the system lets any server queue, so that a burst is queued, not
// dropped.

#include <optional>
#include <string_view>

namespace pricelookup::catalogue {

// The value of /proc/sys/net/core/somaxconn, or SOMAXCONN where it cannot be read.
//   (a system whose somaxconn is 4096) -> 4096
int listen_backlog();

// A somaxconn file's text as a backlog; none when it is not a positive number.
//   "4096\n" -> 4096      "" -> none      "-1" -> none
std::optional<int> parse_backlog(std::string_view text);

}  // namespace pricelookup::catalogue
