/*
 * Builds catalogue result pages as test input. entry_markup writes one entry, and page_of and
 * typical_page join entries, with or without filler, into a page. hostile_page repeats an entry
 * fragment that has no price markup. distinct_entries and rows_for give entries together with the
 * table rows they should produce.
 */
#include "tests/support/listing_pages.h"

#include "gbk/gbk_text.h"

namespace pricelookup::test {
namespace {

// Markup of the kind that surrounds the entries: attributes, links, scripts and
// GBK text, but no entry opening.
std::string filler_block(int index) {
    // Every block carries its index in ids, links and script, so no two blocks are identical.
    const std::string n = std::to_string(index);
    return "<div class=\"nav-item\" id=\"n" + n + "\"><a href=\"/index.php?c=Cat&id=" + n +
           gbk::text<"\" title=\"手机 "> + n + gbk::text<"\" target=\"_blank\">手机报价 "> + n +
           gbk::text<
               "</a><span class='hint'>最新上市</span>"
               "<script type=\"text/javascript\">var s"> +
           n + " = {id: " + n + ", url: '/x.php?i=" + n + "'};</script></div>\n";
}

}  // namespace

std::string entry_markup(const Entry& e) {
    return "<li class=\"item\"><a href=\"/p/1.html\"><img alt=\"" + e.name +
           "\" id=p1 width=100 title=''>" + e.spec +
           "</li><li class=\"price\"><span class=\"price\">" + e.price_label + "<b class='f20'>" +
           e.price +
           gbk::text<
               "</b></span></li>\n<li>报价"
               "<b class=\"date\">"> +
           e.date + "</b></li><li><a href=\"/p/1.html\"><img src=\"" + e.picture + "\" alt=\"" +
           e.name + "\"></a></li>\n";
}

std::string typical_page(int entries, std::size_t size) {
    const std::string entry = entry_markup(Entry{});
    // These are the bytes left for filler once the entries are counted. It is 0 when the entries
    // alone reach `size`, so the page then exceeds `size`.
    const std::size_t filler_total = size > entry.size() * static_cast<std::size_t>(entries)
                                         ? size - entry.size() * static_cast<std::size_t>(entries)
                                         : 0;
    // Header, entries each followed by a share of filler, footer.
    const std::size_t share = filler_total / static_cast<std::size_t>(entries + 2);
    std::string page = gbk::text<"<html><head><title>产品搜索</title></head><body>\n">;
    int block = 0;
    // Appends whole blocks until `amount` more bytes are in, so each share overshoots by less than
    // one block, and block indexes keep rising across the page.
    auto add_filler = [&](std::size_t amount) {
        const std::size_t target = page.size() + amount;
        while (page.size() < target) page += filler_block(block++);
    };
    // The header takes two shares and each entry one, which uses up the entries + 2 shares. For 10
    // entries of 500 bytes and a size of 100000, filler_total is 95000 and share is 7916, so 15832
    // bytes come before the first entry.
    add_filler(share * 2);
    for (int i = 0; i < entries; ++i) {
        page += entry;
        add_filler(share);
    }
    page += "</body></html>\n";
    return page;
}

std::string hostile_page(std::size_t size) {
    std::string page;
    // The loop stops at the first length of at least `size`, so the result is shorter than `size`
    // plus one unit, and this reserve avoids any regrowth.
    page.reserve(size + hostile_unit.size());
    while (page.size() < size) page += hostile_unit;
    return page;
}

std::string page_of(const std::vector<Entry>& entries) {
    std::string page = "<html><body><ul>\n";
    for (const Entry& e : entries) page += entry_markup(e);
    return page;
}

std::vector<Entry> distinct_entries(int count) {
    std::vector<Entry> result;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        // Zero-pads single digits, so i = 3 gives day "03" and i = 12 gives "12".
        const std::string day = (i < 10 ? "0" : "") + n;
        result.push_back({gbk::text<"电视 TV-"> + n, gbk::text<"规格 "> + n, gbk::text<"价格">,
                          n + "999", "2024-01-" + day, "http://127.0.0.1:9/p/" + n + ".jpg"});
    }
    return result;
}

std::vector<std::vector<std::string>> rows_for(const std::vector<Entry>& listed) {
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const Entry& e = listed[i];
        rows.push_back(
            {std::to_string(i + 1), e.name, e.spec, e.price_label, e.price, e.date, e.picture});
    }
    return rows;
}

}  // namespace pricelookup::test
