/*
 * Finds the largest listen backlog the kernel allows by reading it from procfs, and falls back to
 * the SOMAXCONN constant.
 */
#include "catalogue/listen_backlog.h"

#include <sys/socket.h>

#include <cstdio>

namespace pricelookup::catalogue {

std::optional<int> parse_backlog(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    // At most nine digits keep the value below INT_MAX, so the sum cannot overflow; zero is
    // refused below.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value > 0 ? std::optional<int>(value) : std::nullopt;
}

int listen_backlog() {
    char text[16] = {};
    // The "e" mode flag opens the file close-on-exec.
    if (std::FILE* file = std::fopen("/proc/sys/net/core/somaxconn", "re")) {
        const std::size_t length = std::fread(text, 1, sizeof text - 1, file);
        std::fclose(file);
        if (const auto backlog = parse_backlog(std::string_view(text, length))) return *backlog;
    }
    return SOMAXCONN;
}

}  // namespace pricelookup::catalogue
