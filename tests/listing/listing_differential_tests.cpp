// The guarded parser against the plain Boost.Regex search on generated pages: the
// match lists must be the same record for record.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gbk/gbk_text.h"
#include "listing/listing_chain.h"
#include "listing/listing_parser.h"

namespace pricelookup::listing {
namespace {

// A small deterministic generator (the standard distributions differ between
// library implementations, this does not).
class Random {
  public:
    // The seed is the whole state, so one seed gives one sequence on every platform.
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint32_t next() {
        // One 64-bit linear congruential step that wraps modulo 2^64. Its upper 31 bits are
        // returned, so next() is always below 2^31.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(m_state >> 33);
    }
    // n must not be zero. The result lies in [0, n).
    std::size_t below(std::size_t n) { return next() % n; }
    // True when a draw from 0 to 99 falls below percent: chance(50) holds for about half the
    // calls, and chance(1) for about one in a hundred.
    bool chance(std::size_t percent) { return below(100) < percent; }

  private:
    std::uint64_t m_state;
};

// Builds pages from random segments of filler, whole entries and damaged entries. The seed fixes
// every page, so a failing page comes back on each run.
class PageGenerator {
  public:
    explicit PageGenerator(std::uint64_t seed) : m_random(seed) {}

    std::string page() {
        std::string page;
        // There are one to five segments. Each is filler with odds of one in four, a whole entry
        // one in four, and a truncated entry two in four.
        const std::size_t segments = 1 + m_random.below(5);
        for (std::size_t s = 0; s < segments; ++s) {
            switch (m_random.below(4)) {
                case 0:
                    page += filler();
                    break;
                case 1:
                    page += entry(/*truncate=*/false);
                    break;
                default:
                    page += entry(/*truncate=*/true);
                    break;
            }
        }
        return page;
    }

  private:
    // Literal text in lower, upper or mixed case, as pages may write their markup.
    std::string cased(std::string_view text, std::size_t mode) {
        std::string out(text);
        for (char& c : out) {
            // Mode 0 keeps the text, mode 1 upper-cases every lowercase ASCII letter, and mode 2
            // tosses a coin per character. Mode 2 draws for non-letters too, though they never
            // change.
            const bool upper = mode == 1 || (mode == 2 && m_random.chance(50));
            if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return out;
    }

    // Bytes that stand in fields and gaps: text, markup, lone line breaks, GBK
    // characters, rare zero bytes, and pieces of the entry markup itself.
    std::string filler() {
        // Besides the listed pieces, the filler holds markup fragments that equal chain literals,
        // so the guard and the regex meet false starts.
        static const std::vector<std::string> pieces = {"a",
                                                        "Z",
                                                        "7",
                                                        " ",
                                                        "\"",
                                                        "'",
                                                        "<",
                                                        ">",
                                                        "=",
                                                        "/",
                                                        "\n",
                                                        "\r",
                                                        "\r\n",
                                                        "\x0C",
                                                        gbk::text<"你">,
                                                        gbk::text<"好">,
                                                        "\xB0\r",
                                                        "\xFE",
                                                        "<li>",
                                                        "</li>",
                                                        "<b>",
                                                        "</b>",
                                                        "alt=\"",
                                                        "\" id=",
                                                        "title=''>",
                                                        "date\">",
                                                        "img src=\"",
                                                        "\" alt=",
                                                        "<span class=\"price\">"};
        std::string out;
        // Zero to five pieces, so a filler may be empty. Each piece is a zero byte instead, one
        // time in a hundred.
        const std::size_t count = m_random.below(6);
        for (std::size_t i = 0; i < count; ++i) {
            if (m_random.chance(1)) {
                out.push_back('\0');
            } else {
                out += pieces[m_random.below(pieces.size())];
            }
        }
        return out;
    }

    std::string entry(bool truncate) {
        // Built once for all entries, from the same pattern text the parser compiles.
        static const std::vector<std::string> literals =
            detail::chain_literals(listing_pattern_text);
        // One entry in four is cased, in mode 1 or mode 2 with equal odds. The rest keep the
        // literals as written.
        const std::size_t mode = m_random.below(4) == 0 ? 1 + m_random.below(2) : 0;
        // A truncated entry loses one literal, or stops after one.
        const std::size_t damaged = truncate ? m_random.below(literals.size()) : literals.size();
        const bool cut_after = m_random.chance(50);
        std::string out = "<li><img ";
        for (std::size_t k = 0; k < literals.size(); ++k) {
            // Example: with damaged == 3 and cut_after set, literals 0 to 2 are written, each
            // followed by filler, and then the entry ends. Without cut_after only literal 3 is
            // left out and filler still follows its place.
            if (k == damaged && cut_after) break;
            if (k != damaged) out += cased(literals[k], mode);
            // Filler goes only between literals, never after the last one.
            if (k + 1 < literals.size()) out += filler();
        }
        // Only whole entries get a closing attribute value after the last literal.
        if (damaged == literals.size()) out += "\"x\">";
        return out;
    }

    Random m_random;
};

TEST(ListingDifferential, GuardedParserAgreesWithPlainSearchOnGeneratedPages) {
    const ListingPattern pattern;
    PageGenerator generator(20240611);
    constexpr int page_count = 4000;
    int pages_with_matches = 0;
    int pages_with_several = 0;
    int pages_the_guard_cut_short = 0;
    for (int i = 0; i < page_count; ++i) {
        const std::string page = generator.page();
        const MatchList plain = find_listing_matches_unguarded(pattern, page);
        const MatchList guarded = find_listing_matches(pattern, page);
        // Stops at the first page that differs and prints its index and bytes.
        ASSERT_EQ(guarded.records, plain.records)
            << "page " << i << ": " << testing::PrintToString(page);
        EXPECT_FALSE(guarded.ended_by_engine_error);
        if (!plain.records.empty()) ++pages_with_matches;
        if (plain.records.size() > 1) ++pages_with_several;
        // Pages that contain the first literal yet give no record, the case in which the guard has
        // a start to rule out.
        if (page.find("alt=\"") != std::string::npos && plain.records.empty()) {
            ++pages_the_guard_cut_short;
        }
    }
    // The generator must exercise both outcomes, or the comparison proves little.
    EXPECT_GT(pages_with_matches, page_count / 5);
    EXPECT_GT(pages_with_several, page_count / 50);
    EXPECT_GT(pages_the_guard_cut_short, page_count / 10);
}

}  // namespace
}  // namespace pricelookup::listing
