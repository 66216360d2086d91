#pragma once

// Pages as made for an answer, kept by what they depend on (address, host in the
// picture addresses, coding), so that a page asked for again is not searched,
// compressed and hashed again: the products never change while the catalogue runs.
// Bounded in bytes; when a new page would pass the bound, it starts over.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pricelookup::catalogue {

struct MadePage {
    int status = 200;
    std::string_view type;  // Content-Type
    std::string body;       // in its coding
    std::string tag;        // its entity tag
};

// Safe to use from several threads at once.
//   keep("gzip|h:1|/", page); find("gzip|h:1|/") -> page
class PageCache {
  public:
    explicit PageCache(std::size_t max_bytes) : m_max_bytes(max_bytes) {}

    std::shared_ptr<const MadePage> find(const std::string& key) const;
    void keep(const std::string& key, std::shared_ptr<const MadePage> page);
    // Bytes of keys and pages kept now.
    std::size_t bytes() const;

  private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, std::shared_ptr<const MadePage>> m_pages;
    std::size_t m_bytes = 0;
    const std::size_t m_max_bytes;
};

}  // namespace pricelookup::catalogue
