#include "fetch/http_agent.h"

#include <curl/curl.h>

#include "fetch/curl_library.h"

namespace pricelookup::fetch::detail {

HttpAgent& HttpAgent::instance() {
    // Never destroyed: libcurl's global state lives until the process ends.
    static HttpAgent* const agent = new HttpAgent();
    return *agent;
}

bool HttpAgent::open() {
    const std::lock_guard lock(m_mutex);
    // libcurl is loaded here, by the first read, not with the program.
    if (!m_open && curl_calls() != nullptr) {
        m_open = curl_calls()->global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    }
    return m_open;
}

}  // namespace pricelookup::fetch::detail
