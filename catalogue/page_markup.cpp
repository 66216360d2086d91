/*
 * Writes the markup shared by the catalogue's pages: the head, header bar, category links and
 * search form at the top, and the footer at the bottom. It also escapes GBK text for HTML and
 * bytes for a query string. The page declares charset=gbk, so text goes in as GBK bytes, and
 * html_text keeps each valid double-byte pair whole while escaping single bytes.
 */
#include "catalogue/page_markup.h"

#include <array>

#include "catalogue/percent_encoding.h"
#include "gbk/gbk_text.h"

namespace pricelookup::catalogue {
namespace {

// A byte from 0x81 to 0xFE opens a GBK double-byte character; its second byte lies from 0x40 to
// 0xFE, without 0x7F.
bool is_lead_byte(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}

bool is_trail_byte(unsigned char b) {
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// The categories the navigation bar links to, as searches.
constexpr std::array<std::string_view, 10> categories = {
    gbk::text<"电视">, gbk::text<"冰箱">,   gbk::text<"洗衣机">, gbk::text<"空调">,
    gbk::text<"手机">, gbk::text<"笔记本">, gbk::text<"相机">,   gbk::text<"显示器">,
    gbk::text<"平板">, gbk::text<"耳机">};

}  // namespace

std::string html_text(std::string_view gbk) {
    std::string out;
    out.reserve(gbk.size());
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        const auto b = static_cast<unsigned char>(gbk[i]);
        if (is_lead_byte(b)) {
            // A lead byte without a valid second byte becomes "?" and only the lead is consumed,
            // so the byte after it is read again on its own: 0x81 followed by '<' gives "?&lt;".
            if (i + 1 < gbk.size() && is_trail_byte(static_cast<unsigned char>(gbk[i + 1]))) {
                out.append(gbk.substr(i, 2));
                ++i;
            } else {
                out.push_back('?');
            }
            continue;
        }
        switch (b) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                // Control bytes, 0x7F, and the single bytes 0x80 and 0xFF, which cannot open a
                // pair, become "?".
                out.push_back(b < 0x20 || b >= 0x7F ? '?' : gbk[i]);
                break;
        }
    }
    return out;
}

std::string query_component(std::string_view bytes) {
    // The predicate accepts only the unreserved characters of RFC 3986; every other byte, GBK
    // bytes included, is left to percent_encode.
    return percent_encode(bytes, [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '.' || c == '_' || c == '~';
    });
}

std::string search_link(std::string_view keyword, long long page) {
    // The link goes into an href attribute, so the separators are written as &amp;, which the
    // browser reads back as &.
    return "/index.php?c=SearchList&amp;keyword=" + query_component(keyword) +
           "&amp;page=" + std::to_string(page);
}

std::string page_top(std::string_view title_gbk) {
    std::string out;
    out += "<!DOCTYPE html>";
    out += crlf;
    out += "<html lang=\"zh-CN\">";
    out += crlf;
    out += "<head>";
    out += crlf;
    out += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">";
    out += crlf;
    out += "<title>";
    // The title is put in as given, not through html_text, so callers pass GBK text that is
    // already fit for markup.
    out += title_gbk;
    out += gbk::text<" - 样品电器报价库</title>">;
    out += crlf;
    out +=
        "<style>body{font:14px sans-serif;margin:0 auto;max-width:960px}"
        ".item{border-bottom:1px solid #ddd;padding:8px 0}.price b{color:#c00}"
        ".nav a{margin-right:12px}</style>";
    out += crlf;
    out += "</head>";
    out += crlf;
    out += "<body>";
    out += crlf;
    out += gbk::text<
        "<div class=\"header\"><a href=\"/index.php\">样品电器报价库</a> 电器市场行情 "
        "每日更新</div>">;
    out += crlf;
    out += gbk::text<"<div class=\"nav\"><a href=\"/index.php\">首页</a>">;
    for (const std::string_view category : categories) {
        // Each category links to page 1 of a search for its own name.
        out += "<a href=\"" + search_link(category, 1) + "\">";
        out += category;
        out += "</a>";
    }
    out += "</div>";
    out += crlf;
    out += gbk::text<
        "<form class=\"search\" action=\"/index.php\" method=\"get\">"
        "<input type=\"hidden\" name=\"c\" value=\"SearchList\">"
        "<input type=\"text\" name=\"keyword\" value=\"\">"
        "<input type=\"hidden\" name=\"page\" value=\"1\">"
        "<input type=\"submit\" value=\"搜索\"></form>">;
    out += crlf;
    return out;
}

std::string page_bottom() {
    std::string out;
    out += gbk::text<
        "<div class=\"footer\">报价仅供参考，以商家实际售价为准。样品电器报价库 版权所有</div>">;
    out += crlf;
    out += "</body>";
    out += crlf;
    out += "</html>";
    out += crlf;
    return out;
}

}  // namespace pricelookup::catalogue
