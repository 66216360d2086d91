/*
 * Keeps made pages in one map under a mutex, counting the bytes of each key, body and tag against
 * a bound.
 */
#include "catalogue/page_cache.h"

namespace pricelookup::catalogue {

std::shared_ptr<const MadePage> PageCache::find(const std::string& key) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_pages.find(key);
    return found == m_pages.end() ? nullptr : found->second;
}

void PageCache::keep(const std::string& key, std::shared_ptr<const MadePage> page) {
    // The size is taken before the lock. A page larger than the whole bound is never kept, and a
    // key already present keeps its first page. When a new page would pass the bound, every page
    // is dropped; pages already handed out by find live on through their shared pointers.
    const std::size_t size = key.size() + page->body.size() + page->tag.size();
    if (size > m_max_bytes) return;
    const std::lock_guard lock(m_mutex);
    if (m_pages.count(key) != 0) return;
    if (m_bytes + size > m_max_bytes) {
        m_pages.clear();
        m_bytes = 0;
    }
    m_pages.emplace(key, std::move(page));
    m_bytes += size;
}

std::size_t PageCache::bytes() const {
    const std::lock_guard lock(m_mutex);
    return m_bytes;
}

}  // namespace pricelookup::catalogue
