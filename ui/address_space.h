#pragma once

// Whether the process may still map a given amount of address space. Under an
// address-space limit (`ulimit -v`, RLIMIT_AS) the toolkit and the web engine fail in
// ways the program cannot catch once they have begun (a thread that never starts and
// is waited for, a crash in a C library, the web engine's own abort), so the program
// asks before it begins such a step and ends, or goes without, in its own way.

#include <cstddef>

namespace pricelookup::ui {

// True when no address-space limit is set, or when `bytes` more can be mapped now.
// Reserves the range for a moment, without memory behind it, and gives it back.
//   address_space_available(128 << 20) -> true without a limit
//   under `ulimit -v 300000` with 280 MB mapped: address_space_available(128 << 20) -> false
bool address_space_available(std::size_t bytes) noexcept;

}  // namespace pricelookup::ui
